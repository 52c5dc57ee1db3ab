/*
 * Unit checks for the command-line program's pieces, each called directly with fixed text and no
 * processes started. They cover the JSON line writer, the JSON reader that remote output goes
 * through, the --hosts list, the tagged lines and job log that GNU parallel gives back, the shell
 * command and environment built for GNU parallel, the progress line, argument parsing and clock
 * times. Each test only compares results with literal expectations, so the expected strings here
 * double as the exact formats those pieces must keep.
 */
#include "cli/cli_request.h"
#include "cli/host_list.h"
#include "cli/json_line.h"
#include "cli/json_value.h"
#include "cli/parallel_command.h"
#include "cli/progress_line.h"
#include "cli/remote_events.h"
#include "cli/time_argument.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tarnwick::cli;

TEST(JsonLineTest, EscapesWhatJsonCannotHoldRaw) {
    EXPECT_EQ(JsonString("a\"b\\c\n\t\x01"), "\"a\\\"b\\\\c\\n\\t\\u0001\"");
    EXPECT_EQ(JsonString("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
    EXPECT_EQ(JsonString("bad\xff\xc3"), "\"bad\\ufffd\\ufffd\"");
    JsonLine line;
    line.Add("event", "end").Add("index", 2).Add("ok", false).Add("speed", 1.5);
    EXPECT_EQ(line.Text(), "{\"event\":\"end\",\"index\":2,\"ok\":false,\"speed\":1.5}");
    // Infinity has no JSON form, so the number is written as null.
    EXPECT_EQ(JsonLine().Add("x", 1.0 / 0.0).Text(), "{\"x\":null}");
    std::vector<JsonLine> streams(2);
    streams[0].Add("media", "video");
    streams[1].Add("media", "subtitle");
    // A vector of JsonLine is written as an array of objects, in order, and the line goes on after
    // it.
    EXPECT_EQ(JsonLine().Add("left_out", streams).Add("n", 1).Text(),
              "{\"left_out\":[{\"media\":\"video\"},{\"media\":\"subtitle\"}],\"n\":1}");
}

// What another machine's program writes comes back through the same reader, whatever it is.
TEST(JsonValueTest, ReadsJsonAndRefusesTheRest) {
    // Blanks around the object, an exponent, a surrogate pair, a lone high surrogate and escaped
    // quotes all in one event.
    const auto event = ParseJson(
        " {\"event\":\"end\",\"n\":-1.5e2,\"ok\":true,\"none\":null,\"text\":\"caf\\u00e9 "
        "\\ud83d\\ude00 \\ud800 \\\"q\\\"\\n\",\"left_out\":[{\"media\":\"video\"},{}]} ");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->Text("event"), "end");
    // -1.5e2 is read as -150.
    EXPECT_EQ(event->Number("n", 0), -150);
    EXPECT_EQ(event->Text("text"), "caf\xc3\xa9 \xf0\x9f\x98\x80 \xef\xbf\xbd \"q\"\n");
    ASSERT_EQ(event->Items("left_out").size(), 2u);
    EXPECT_EQ(event->Items("left_out")[0].Text("media"), "video");
    // Missing members and members of another kind give the fallback.
    EXPECT_EQ(event->Text("n", "none"), "none");
    // "event" holds text, so Number gives the fallback 7 rather than failing.
    EXPECT_EQ(event->Number("event", 7), 7);
    EXPECT_TRUE(event->Items("ok").empty());

    // One hundred nested arrays are refused while thirty pass below, so the reader's nesting limit
    // lies between those depths.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    for (const std::string bad :
         {"", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "\"\x01\"", "+1", "inf", "nul", "\"\\x\"",
          "{\"a\" 1}", "\"\\u12\"", "tru", "1e", deep.c_str()})
        EXPECT_FALSE(ParseJson(bad)) << bad;
    EXPECT_TRUE(ParseJson(std::string(30, '[') + std::string(30, ']')));
}

TEST(HostListTest, LoginsSlotsAndMistakes) {
    std::string error;
    // Blanks around each entry are dropped, "2/" gives two slots, a whole ssh command may stand as
    // a login, ":" is this machine, and an entry without a count gets 0 slots.
    const auto hosts = ParseHostList(" 2/alice@box:2222 , ssh -p 2 bob@nas,:", error);
    ASSERT_TRUE(hosts) << error;
    ASSERT_EQ(hosts->size(), 3u);
    EXPECT_EQ((*hosts)[0].login, "alice@box:2222");
    EXPECT_EQ((*hosts)[0].slots, 2);
    EXPECT_EQ((*hosts)[1].login, "ssh -p 2 bob@nas");
    EXPECT_EQ((*hosts)[1].slots, 0);
    EXPECT_TRUE((*hosts)[2].Local());
    // The default of 3 fills in only the entries with 0 slots; alice keeps her 2.
    EXPECT_EQ(SshLoginList(*hosts, 3), "2/alice@box:2222,3/ssh -p 2 bob@nas,3/:");
    EXPECT_EQ(MachineName(":"), "this machine");
    EXPECT_EQ(MachineName("box"), "box");

    // Refused: an empty list, empty entries, a trailing comma, 0 or 65 or 123 slots, a count
    // without a login, "@group/", and the same login twice once blanks are trimmed; each message
    // names --hosts.
    for (const char* bad : {"", "a,,b", "a,", "0/a", "65/a", "123/a", "2/", "@group/a", "a, a"}) {
        error.clear();
        EXPECT_FALSE(ParseHostList(bad, error)) << bad;
        EXPECT_NE(error.find("--hosts"), std::string::npos) << bad;
    }
}

TEST(RemoteEventsTest, TaggedLinesAndTheJobLog) {
    // The tag "job3" gives Job 2: GNU parallel's tags count from 1, Job counts from 0.
    const auto host = ParseJobLine("job3\ttarnwick-host alice@box:2222");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Job, 2);
    EXPECT_EQ(host->Kind, RemoteEvent::TKind::Host);
    EXPECT_EQ(host->Text, "alice@box:2222");

    const auto progress = ParseJobLine(
        "job1\t{\"event\":\"progress\",\"index\":0,\"media_ms\":1500,\"total_ms\":3000,"
        "\"size\":42,\"percent\":50}");
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->Kind, RemoteEvent::TKind::Progress);
    EXPECT_EQ(progress->MediaMs, 1500);
    EXPECT_EQ(progress->TotalMs, 3000);
    EXPECT_EQ(progress->Size, 42);

    const auto converted = ParseJobLine(
        "job2\t{\"event\":\"end\",\"index\":0,\"output\":\"/h/a_(new).mp4\",\"outcome\":"
        "\"converted\",\"message\":\"s\",\"left_out\":[{\"media\":\"subtitle\",\"text\":\"s\"}]}");
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->Kind, RemoteEvent::TKind::End);
    EXPECT_TRUE(converted->Converted);
    EXPECT_EQ(converted->Output, "/h/a_(new).mp4");
    ASSERT_EQ(converted->LeftOut.size(), 1u);
    EXPECT_EQ(converted->LeftOut[0].MediaType, 3);
    EXPECT_EQ(converted->LeftOut[0].Text, "s");

    // Index -1 and outcome "failed" give Converted false, and the message is kept for the user.
    const auto failed = ParseJobLine("job2\t{\"event\":\"end\",\"index\":-1,\"outcome\":"
                                     "\"failed\",\"message\":\"a.avi: Unknown format\"}");
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->Converted);
    EXPECT_EQ(failed->Message, "a.avi: Unknown format");

    const auto log =
        ParseJobLine("job9\t{\"event\":\"log\",\"index\":0,\"level\":\"info\",\"text\":\"x\"}");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Kind, RemoteEvent::TKind::Log);
    EXPECT_EQ(log->Level, "info");

    // What is no event is kept as it was said, without ssh's carriage return.
    for (const char* other : {"job1\tssh: connect to host box port 22: Connection refused\r",
                              "job1\t{not json", "job1\ttarnwick-host"}) {
        // A tagged line that is no event, including a "tarnwick-host" with no login, still parses
        // as Other so it can be shown; the trailing \r that ssh adds is removed.
        const auto line = ParseJobLine(other);
        ASSERT_TRUE(line) << other;
        EXPECT_EQ(line->Kind, RemoteEvent::TKind::Other) << other;
        EXPECT_EQ(line->Text.find('\r'), std::string::npos);
    }
    // Refused: no tag, a non-numeric tag, job0 (tags start at 1), a blank instead of a tab, and a
    // bare number.
    for (const char* untagged : {"parallel: Warning: x", "jobx\ty", "job0\ty", "job1 y", "1\tx"})
        EXPECT_FALSE(ParseJobLine(untagged)) << untagged;

    // Job log columns are Seq, Host, Starttime, JobRuntime, Send, Receive, Exitval, Signal and
    // Command; Seq 3 gives Job 2, and the tab inside the command does not stop the parse.
    const auto entry =
        ParseJobLogLine("3\talice@box\t1797174231.888\t     4.358\t12\t20222\t255\t0\t"
                        "echo \"x\"; tarnwick-cli -- a\tb.avi");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Job, 2);
    EXPECT_EQ(entry->Host, "alice@box");
    EXPECT_EQ(entry->ExitValue, 255);
    // Refused: the header line, a non-numeric Seq, a non-numeric exit value and a line with too
    // few columns.
    for (const char* other :
         {"Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand",
          "job1\t1\t2\t3\t4\t5\t6\t7\tx", "3\th\t1\t2\t3\t4\tx\t0\tc", "3\th\t1"})
        EXPECT_FALSE(ParseJobLogLine(other)) << other;
}

TEST(ParallelCommandTest, ShellWordsAndTheCommandOfAJob) {
    // A plain word stays bare, the empty word becomes '', blanks force single quotes, and a single
    // quote is written as '\'' (close, escaped quote, reopen), which also keeps $HOME literal.
    EXPECT_EQ(ShellQuoted("/usr/bin/tarnwick-cli"), "/usr/bin/tarnwick-cli");
    EXPECT_EQ(ShellQuoted(""), "''");
    EXPECT_EQ(ShellQuoted("/opt/my tools/cli"), "'/opt/my tools/cli'");
    EXPECT_EQ(ShellQuoted("it's $HOME"), "'it'\\''s $HOME'");

    CliRequest request;
    request.remoteCli = "/opt/my tools/tarnwick-cli";
    request.startText = "00:00:01";
    request.crop = std::array<int, 4>{8, 8, 0, 2};
    request.fit = "full";
    request.verbose = 2;
    // The job first removes {3/}, then prints the host tag from $PARALLEL_SSHLOGIN, then runs the
    // quoted remote program with the run's settings file, the preset, "." as the output folder and
    // each option, with verbose 2 written as -v -v; the input's basename {1/} comes after --.
    EXPECT_EQ(
        RemoteCommand(request, 14),
        "rm -f -- {3/}; echo tarnwick-host \"$PARALLEL_SSHLOGIN\"; '/opt/my tools/tarnwick-cli' "
        "--json --settings .tarnwick/tarnwick.ini -p 14 -o . --start 00:00:01 --crop 8,8,0,2 "
        "--fit full -v -v -- {1/}");
}

TEST(ParallelCommandTest, TheEnvironmentOfGnuParallel) {
    const std::vector<std::string> plain{"HOME=/h", "PATH=/usr/bin", "RSYNC_OLD_ARGS=0"};
    // HOME is kept, the program's folder goes in front of PATH, RSYNC_OLD_ARGS=0 is replaced by 1,
    // and a PARALLEL_SSH beginning with ssh -o BatchMode=yes is added; has() requires each entry
    // exactly once.
    const auto environment = ParallelEnvironment(plain, "/opt/tarnwick/bin");
    auto has = [&](const std::string& entry) {
        return std::count(environment.begin(), environment.end(), entry) == 1;
    };
    EXPECT_TRUE(has("HOME=/h"));
    EXPECT_TRUE(has("PATH=/opt/tarnwick/bin:/usr/bin"));
    EXPECT_TRUE(has("RSYNC_OLD_ARGS=1"));
    EXPECT_FALSE(has("RSYNC_OLD_ARGS=0"));
    EXPECT_EQ(SshProgram(environment), "ssh");
    EXPECT_NE(std::find_if(environment.begin(), environment.end(),
                           [](const std::string& e) {
                               return e.starts_with("PARALLEL_SSH=ssh -o BatchMode=yes");
                           }),
              environment.end());
    // The user's own ssh command is left as it is.
    const auto own =
        ParallelEnvironment({"PATH=/bin", "PARALLEL_SSH= /usr/local/bin/ssh -F /x"}, "/p");
    EXPECT_EQ(std::count_if(own.begin(), own.end(),
                            [](const std::string& e) { return e.starts_with("PARALLEL_SSH="); }),
              1);
    EXPECT_EQ(SshProgram(own), "/usr/local/bin/ssh");
}

TEST(ProgressLineTest, FiguresAndTheirUnknowns) {
    // 12 s of 30 s gives 40%; the fifth figure acts as seconds spent, so 12 s of media in 4.0 s
    // prints 3.0x, and the 18 s still to go at 3.0x print as "left 00:00:06".
    JobProgress p{2, 3, "clip.avi", 12000, 30000, 3 * 1024 * 1024, 4.0, ""};
    EXPECT_EQ(ProgressPercent(p), 40);
    EXPECT_EQ(FormatProgressLine(p, 200),
              "[2/3] clip.avi   40%  00:00:12  3.0 MiB  3.0x  left 00:00:06");

    // A total of -1 means unknown: the percent is -1, and the percent, speed and time left are all
    // left off the line.
    JobProgress unknown{1, 1, "a.mp4", 0, -1, 0, 0, ""};
    EXPECT_EQ(ProgressPercent(unknown), -1);
    EXPECT_EQ(FormatProgressLine(unknown, 200), "[1/1] a.mp4  00:00:00  0 KiB");

    // Another machine's login is added after the name, and 2048 bytes print as 2 KiB.
    JobProgress elsewhere{1, 2, "a.mp4", 1000, 2000, 2048, 1.0, "alice@box"};
    EXPECT_EQ(FormatProgressLine(elsewhere, 200),
              "[1/2] a.mp4 on alice@box   50%  00:00:01  2 KiB  1.0x");

    // A long name is cut with "..." so that the line is exactly the given width of 60, and the end
    // of the name is kept.
    JobProgress longName{1, 1, std::string(80, 'n') + ".avi", 1000, 2000, 0, 1.0, ""};
    const std::string line = FormatProgressLine(longName, 60);
    EXPECT_EQ(line.size(), 60u);
    EXPECT_NE(line.find("...n"), std::string::npos);
}

TEST(CliRequestTest, ArgumentsAndUsageErrors) {
    struct Case {
        std::vector<const char*> args;
        std::optional<int> exit;
    };
    // No exit value means the run goes on; 2 is a usage error and 0 is --help. Crops 2,4,6,8 pass
    // while 1,2,4,6 is refused; --remote-cli without --hosts, --hosts with --info, and a
    // --settings file that is not there are all refused.
    const Case cases[] = {
        {{"a.avi", "-p", "3", "-o", "/tmp/x", "-j", "2", "--crop", "2,4,6,8", "--fit", "lbox"}, {}},
        {{"a.avi", "--crop", "1,2,4,6"}, 2},
        {{"--list-presets"}, {}},
        {{"--info", "a.avi", "b.avi"}, {}},
        {{"--snapshot", "1.5", "a.avi"}, {}},
        {{}, 2},
        {{"a.avi", "--crop", "1,2,3"}, 2},
        {{"a.avi", "--crop", "1,2,3,x"}, 2},
        {{"a.avi", "--fit", "wide"}, 2},
        {{"a.avi", "--jobs", "0"}, 2},
        {{"a.avi", "--bogus"}, 2},
        {{"--info", "--list-presets", "a.avi"}, 2},
        {{"--help"}, 0},
        {{"a.avi", "--hosts", "2/alice@box,:", "--remote-cli", "/opt/tarnwick-cli"}, {}},
        {{"a.avi", "--hosts", ""}, 2},
        {{"a.avi", "--hosts", "a,a"}, 2},
        {{"--info", "a.avi", "--hosts", "a"}, 2},
        {{"a.avi", "--remote-cli", "/opt/tarnwick-cli"}, 2},
        {{"a.avi", "--settings", "/nowhere/tarnwick.ini"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"tarnwick-cli"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CliRequest request;
        std::ostringstream out, err;
        const auto exit =
            ParseCommandLine(static_cast<int>(argv.size()), argv.data(), request, out, err);
        EXPECT_EQ(exit, c.exit) << (c.args.empty() ? "(none)" : c.args[0]) << " " << err.str();
        if (exit == 2) {
            EXPECT_FALSE(err.str().empty());
        }
    }
    CliRequest request;
    std::ostringstream out, err;
    // "b c.mkv" stays one file and "-vv" counts as verbose 2.
    const char* argv[] = {"tarnwick-cli", "a.avi", "b c.mkv", "--crop", "8,8,0,0", "-vv"};
    ASSERT_EQ(ParseCommandLine(6, argv, request, out, err), std::nullopt);
    EXPECT_EQ(request.files, (std::vector<std::string>{"a.avi", "b c.mkv"}));
    EXPECT_EQ(request.crop, (std::array<int, 4>{8, 8, 0, 0}));
    EXPECT_EQ(request.verbose, 2);
    EXPECT_EQ(request.mode, CliMode::Convert);
}

TEST(TimeArgumentTest, ClockTimes) {
    struct Case {
        const char* text;
        std::optional<int32_t> ms;
    };
    // Accepted forms are plain seconds, m:ss and hh:mm:ss. Refused are a one-digit field after a
    // colon, 60 in a field, a sign, four fields, and 999999 hours, which is about 3.6e12 ms and
    // does not fit in int32_t.
    const Case cases[] = {{"45", 45000},
                          {"1:30", 90000},
                          {"01:02:03", 3723000},
                          {"0", 0},
                          {"1:2", std::nullopt},
                          {"1:60", std::nullopt},
                          {"a", std::nullopt},
                          {"", std::nullopt},
                          {"1:02:03:04", std::nullopt},
                          {"-5", std::nullopt},
                          {"999999:00:00", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseClockTime(c.text), c.ms) << c.text;
    TrimRequest trim;
    std::string error;
    EXPECT_TRUE(ParseTrim("00:00:01", "00:00:02", trim, error));
    EXPECT_EQ(trim.startMs, 1000);
    EXPECT_EQ(trim.lengthMs, 2000);
    // With an empty start and a length of "0", ParseTrim fails and its error names --length.
    EXPECT_FALSE(ParseTrim("", "0", trim, error));
    EXPECT_NE(error.find("--length"), std::string::npos);
}
