// tarnwick-cli --hosts as a user runs it: two SSH servers of the test's own on 127.0.0.1 stand
// for two other machines, each running the built tarnwick-cli, and GNU parallel spreads real
// clips over them. Both "machines" are this one, so the build's program serves on both.
#include "cli/process_runner.h"
#include "cli/ssh_server.h"
#include "fixtures/fixture_writer.h"
#include "platform/atomic_file.h"
#include "platform/ini_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

std::string Cli() { return (test::ExecutableFolder() / "tarnwick-cli").string(); }

class HostsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = test::MissingSshTools(); !missing.empty())
            GTEST_SKIP() << "needs" << missing;
        client = std::make_unique<test::SshClient>(folder.File("client"));
    }

    // A server whose sessions keep their settings and state in folders of the test's own.
    std::unique_ptr<test::SshServer> Server(const std::string& name,
                                            std::map<std::string, std::string> environment = {}) {
        environment.emplace("XDG_CONFIG_HOME", folder.File(name + "-config"));
        environment.emplace("XDG_STATE_HOME", folder.File(name + "-state"));
        auto server =
            std::make_unique<test::SshServer>(folder.File(name), client->PublicKey(), environment);
        if (server->Problem().empty()) client->Trust(server->KnownHostsLine());
        return server;
    }

    // This side's home and settings are the test's too; GNU parallel reaches the servers with
    // the test's client only.
    std::map<std::string, std::string> Environment() const {
        return {{"HOME", folder.File("home")},
                {"XDG_CONFIG_HOME", folder.File("config")},
                {"PARALLEL_SSH", client->SshCommand()}};
    }
    std::string Clip(const std::string& name, int frames = 50) const {
        const std::string path = folder.File(name);
        fixtures::WriteClip(path, fixtures::SimpleClip(frames, true));
        return path;
    }
    std::string Out() const { return folder.File("out"); }
    // Nothing of the run's own is left beside the outputs.
    bool OnlyOutputsIn(const std::string& dir) const {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().starts_with(".tarnwick")) return false;
        return true;
    }

    test::TempFolder folder;
    std::unique_ptr<test::SshClient> client;
};

} // namespace

// Eight clips on two machines; one machine is switched off while it converts, and its files
// are converted on the other. Every output comes back and passes the check here.
TEST_F(HostsTest, EightClipsOnTwoMachinesOneLostMidRun) {
    auto kept = Server("kept");
    auto lost = Server("lost");
    if (!kept->Problem().empty()) GTEST_SKIP() << "cannot run sshd here: " << kept->Problem();
    ASSERT_EQ(lost->Problem(), "");

    std::vector<std::string> args;
    for (int i = 1; i <= 8; ++i)
        args.push_back(Clip("clip " + std::to_string(i) + ".avi"));
    // Two files at once on each machine.
    args.insert(args.end(), {"--hosts", kept->Login() + "," + lost->Login(), "--remote-cli", Cli(),
                             "-j", "2", "-p", "0", "-o", Out(), "--json"});
    test::ChildProcess cli(Cli(), args, Environment());
    // The machine goes while a file of its own is being converted there.
    const bool takenThere = test::WaitFor(
        [&] {
            return cli.OutputSoFar().find("\"event\":\"start\"") != std::string::npos &&
                   test::Occurrences(cli.OutputSoFar(), "\"host\":\"" + lost->Login() + "\"") > 0;
        },
        std::chrono::seconds(120));
    lost->Kill();
    const test::ProcessResult result = cli.Wait(std::chrono::seconds(300));
    ASSERT_TRUE(takenThere) << result.out << result.err;

    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    int converted = 0, onTheLostOne = 0;
    for (const std::string& line : test::OutputLines(result.out)) {
        if (line.find("\"event\":\"end\"") == std::string::npos) continue;
        EXPECT_NE(line.find("\"outcome\":\"converted\""), std::string::npos) << line;
        // Every file ended on the machine that was kept.
        EXPECT_NE(line.find("\"host\":\"" + kept->Login() + "\""), std::string::npos) << line;
        ++converted;
    }
    for (const std::string& line : test::OutputLines(result.out))
        if (line.find("\"event\":\"start\"") != std::string::npos &&
            line.find(lost->Login()) != std::string::npos)
            ++onTheLostOne;
    EXPECT_EQ(converted, 8) << result.out;
    EXPECT_GE(onTheLostOne, 1);
    EXPECT_NE(result.out.find("\"level\":\"warning\""), std::string::npos)
        << "the move to the other machine is said";
    for (int i = 1; i <= 8; ++i) {
        const auto info =
            fixtures::ReadFileInfo(Out() + "/clip " + std::to_string(i) + "_(new).mp4");
        ASSERT_NE(info.First(AVMEDIA_TYPE_VIDEO), nullptr) << i;
        EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO)->codecId, AV_CODEC_ID_MPEG4);
        EXPECT_NE(info.First(AVMEDIA_TYPE_AUDIO), nullptr) << i;
        EXPECT_NEAR(info.durationSeconds, 2.0, 0.25) << i;
    }
    EXPECT_TRUE(OnlyOutputsIn(Out()));
}

// The run's settings go with the files: the other machine's own settings file asks for another
// preset and another picture size, and the outputs are still those asked for here. What the
// other machine left out of a damaged file reaches the check here too.
TEST_F(HostsTest, TheSettingsOfThisRunTravelWithTheFiles) {
    const std::string theirs = folder.File("there-config") + "/tarnwick/tarnwick.ini";
    fs::create_directories(fs::path(theirs).parent_path());
    fs::copy_file(test::ExecutableFolder() / "tarnwick.ini", theirs);
    const platform::IniStore theirSettings(theirs);
    ASSERT_TRUE(theirSettings.WriteString("settings", "OutPutFormat", "19"));
    ASSERT_TRUE(theirSettings.WriteString("formatInfo0", "paraVideoSize", "176x144"));
    std::string theirsBefore;
    ASSERT_TRUE(platform::ReadFileContents(theirs, theirsBefore));

    const std::string ours = folder.File("config") + "/tarnwick/tarnwick.ini";
    fs::create_directories(fs::path(ours).parent_path());
    fs::copy_file(test::ExecutableFolder() / "tarnwick.ini", ours);
    ASSERT_TRUE(platform::IniStore(ours).WriteString("settings", "OutPutFormat", "0"));
    ASSERT_TRUE(platform::IniStore(ours).WriteString("formatInfo0", "paraVideoSize", "256x192"));

    auto there = Server("there", {{"XDG_CONFIG_HOME", folder.File("there-config")}});
    if (!there->Problem().empty()) GTEST_SKIP() << "cannot run sshd here: " << there->Problem();
    // The other side would read its own settings file, were it not for the run's.
    ASSERT_EQ(client->Run(there->Login(), "echo $XDG_CONFIG_HOME"),
              folder.File("there-config") + "\n");

    const std::string damaged = folder.File("damaged.mkv");
    fixtures::WriteClip(damaged, fixtures::SimpleClip(25, true));
    ASSERT_TRUE(fixtures::LoseMatroskaCodecs(damaged, true, false));
    // No -p: the preset is this side's choice in its settings file.
    const test::ProcessResult result =
        test::RunProcess(Cli(),
                         {Clip("clip.avi"), damaged, "--hosts", there->Login(), "--remote-cli",
                          Cli(), "-o", Out(), "--json"},
                         Environment(), std::chrono::seconds(300));
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    const auto info = fixtures::ReadFileInfo(Out() + "/clip_(new).mp4");
    ASSERT_NE(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO)->codecId, AV_CODEC_ID_MPEG4);
    EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO)->width, 256);
    EXPECT_FALSE(fs::exists(Out() + "/clip_(new).mp3"));

    const auto sound = fixtures::ReadFileInfo(Out() + "/damaged_(new).mp4", false);
    EXPECT_EQ(sound.First(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_NE(sound.First(AVMEDIA_TYPE_AUDIO), nullptr);
    EXPECT_NE(result.out.find("\"left_out\":[{\"media\":\"video\""), std::string::npos)
        << result.out;

    std::string theirsAfter;
    ASSERT_TRUE(platform::ReadFileContents(theirs, theirsAfter));
    EXPECT_EQ(theirsAfter, theirsBefore);
    EXPECT_TRUE(OnlyOutputsIn(Out()));
}

// Before the first file goes, what the batch needs is asked for: a missing tool here, a machine
// that cannot be reached, one without the program, one with another version. Each is said
// plainly, the run ends with 1 and no output is made.
TEST_F(HostsTest, WhatCannotWorkIsSaidBeforeTheBatch) {
    const std::string emptyFolder = folder.File("no-programs");
    fs::create_directories(emptyFolder);
    const std::string otherVersion = folder.File("other-version");
    {
        std::ofstream script(otherVersion);
        script << "#!/bin/sh\necho 'tarnwick-cli 0.9'\n";
    }
    fs::permissions(otherVersion, fs::perms::owner_all);

    struct Case {
        std::string name, hosts, remoteCli, path, said;
    };
    const std::vector<Case> cases{
        {"no GNU parallel here", ":", Cli(), emptyFolder,
         "tarnwick-cli: GNU parallel is not installed here (apt install parallel)\n"},
        {"a machine nobody answers on", "someone@127.0.0.1:1", Cli(), "",
         "tarnwick-cli: cannot reach someone@127.0.0.1:1"},
        {"no program there", ":", folder.File("nowhere/tarnwick-cli"), "",
         "tarnwick-cli: this machine has no " + folder.File("nowhere/tarnwick-cli")},
        {"another version there", ":", otherVersion, "",
         "tarnwick-cli: this machine has tarnwick-cli 0.9, this machine tarnwick-cli "},
    };
    const std::string clip = Clip("clip.avi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> environment = Environment();
        if (!c.path.empty()) environment["PATH"] = c.path;
        const test::ProcessResult result = test::RunProcess(
            Cli(), {clip, "--hosts", c.hosts, "--remote-cli", c.remoteCli, "-o", Out()},
            environment, std::chrono::seconds(120));
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(Out() + "/clip_(new).mp4"));
    }
}
