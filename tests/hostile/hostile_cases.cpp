/*
 * Builds the table of hostile inputs that other tests iterate over. Each case has a name and a
 * setup that writes a damaged or unusual file into a temporary folder and records its path in
 * Paths, sometimes with the output path as well. Some cases also have a step that receives the
 * finished Paths, and a trailing flag that is set only for VideoCodecLost and
 * BlanksAndNonAsciiInPaths. The table is built once on first use and returned by reference. Most
 * inputs start from the same sound clip and are then truncated, stripped of an index, overwritten
 * with garbage or renamed.
 */
#include "hostile/hostile_cases.h"

#include "fixtures/fixture_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarnwick::test {

namespace fs = std::filesystem;

namespace {

// Every case built from this has SoundClipFrames pictures plus sound, so the cases differ only in
// the damage done afterwards.
fixtures::ClipSpec SoundClip() { return fixtures::SimpleClip(SoundClipFrames, true); }

// The clip is written under a name ending in the given extension, so the format follows that name,
// and is then renamed to path; the content keeps the format of the extension.
void WriteClipAs(const std::string& path, const std::string& extension,
                 const fixtures::ClipSpec& spec) {
    const std::string written = path + extension;
    fixtures::WriteClip(written, spec);
    fs::rename(written, path);
}

// A clip whose video codec, or both codecs, no decoder knows any more.
HostileCase CodecsLost(const char* name, const char* file, bool audioToo) {
    // Video is always lost, and audio only when audioToo is set; the trailing flag is set exactly
    // when the audio survives.
    return {name,
            [file, audioToo](const TempFolder& folder, Paths& paths) {
                paths.input = folder.File(file);
                fixtures::WriteClip(paths.input, SoundClip());
                // ASSERT works here because the lambda returns void; a failed codec removal stops
                // the setup at once.
                ASSERT_TRUE(fixtures::LoseMatroskaCodecs(paths.input, true, audioToo));
            },
            nullptr, !audioToo};
}

HostileCase Cut(const char* name, const char* file, double fraction) {
    // The whole sound clip is written first and then cut by TruncateFile with the given fraction.
    return {name, [file, fraction](const TempFolder& folder, Paths& paths) {
                paths.input = folder.File(file);
                fixtures::WriteClip(paths.input, SoundClip());
                fixtures::TruncateFile(paths.input, fraction);
            }};
}

} // namespace

void WriteSoundClip(const std::string& path) { fixtures::WriteClip(path, SoundClip()); }

const std::vector<HostileCase>& HostileCases() {
    // A function-local static is initialised once, on the first call, so every caller gets the
    // same table.
    static const std::vector<HostileCase> cases = {
        Cut("Cut10", "cut10.avi", 0.10),
        Cut("Cut50", "cut50.avi", 0.50),
        Cut("Cut90", "cut90.avi", 0.90),
        // This writer puts the mp4 index (the moov box) at the end: the cut takes it away.
        Cut("Mp4IndexCutOff", "no-moov.mp4", 0.90),
        {"AviWithoutIndex",
         [](const TempFolder& folder, Paths& paths) {
             paths.input = folder.File("no-idx1.avi");
             fixtures::WriteClip(paths.input, SoundClip());
             ASSERT_TRUE(fixtures::CutAviIndex(paths.input));
         }},
        // The sound converts without the pictures; with neither, the job fails naming the file.
        CodecsLost("VideoCodecLost", "video-codec-lost.mkv", false),
        CodecsLost("EveryCodecLost", "every-codec-lost.mkv", true),
        {"ZeroLength",
         [](const TempFolder& folder, Paths& paths) {
             paths.input = folder.File("empty.mp4");
             // Opening and closing the stream leaves a file of zero bytes.
             std::ofstream(paths.input).close();
         }},
        {"RandomBytes",
         [](const TempFolder& folder, Paths& paths) {
             paths.input = folder.File("random.avi");
             // 64 KiB of garbage bytes behind a name that claims avi.
             fixtures::WriteGarbageFile(paths.input, 64 * 1024);
         }},
        {"HeaderThenGarbage",
         [](const TempFolder& folder, Paths& paths) {
             paths.input = folder.File("garbage-body.avi");
             fixtures::WriteClip(paths.input, SoundClip());
             fixtures::OverwriteTailWithGarbage(paths.input, 0.15);
         }},
        {"PictureWithVideoExtension",
         [](const TempFolder& folder, Paths& paths) {
             paths.input = folder.File("picture.avi");
             fixtures::ClipSpec still;
             // A still with only video and the spec's default settings, written as png but given
             // the .avi name by WriteClipAs.
             still.video = fixtures::VideoSpec{};
             WriteClipAs(paths.input, ".png", still);
         }},
        // Narrower than the scaler's vector stores: its pictures overran buffers of their
        // exact size.
        {"TwoByTwoPixels",
         [](const TempFolder& folder, Paths& paths) {
             paths.input = folder.File("two-by-two.mkv");
             // The same frame count as the sound clip but without audio, coded with ffv1 at 2 by 2
             // pixels.
             fixtures::ClipSpec tiny = fixtures::SimpleClip(SoundClipFrames, false);
             tiny.video->codec = "ffv1";
             tiny.video->width = 2;
             tiny.video->height = 2;
             fixtures::WriteClip(paths.input, tiny);
         }},
        {"BlanksAndNonAsciiInPaths",
         [](const TempFolder& folder, Paths& paths) {
             const fs::path inner = folder.Path() / "Ordner mit Leerzeichen ÄÖÜ 日本";
             fs::create_directory(inner);
             paths.input = (inner / "clip with blanks é ñ.mp4").string();
             // The output path is set here too, so the written file's name also carries blanks and
             // non-ASCII characters.
             paths.output = (inner / "résultat final ✓.mp4").string();
             fixtures::WriteClip(paths.input, SoundClip());
         },
         nullptr, true},
        {"VanishesBeforeTheRun",
         [](const TempFolder& folder, Paths& paths) {
             paths.input = folder.File("vanishing.mp4");
             fixtures::WriteClip(paths.input, SoundClip());
         },
         [](const Paths& paths) { fs::remove(paths.input); }},
        // Tests run as root in CI, and root writes through any permission bits: the folder is made
        // unusable by being a regular file instead.
        {"OutputFolderIsAFile",
         [](const TempFolder& folder, Paths& paths) {
             paths.input = folder.File("fine.mp4");
             fixtures::WriteClip(paths.input, SoundClip());
             std::ofstream(folder.File("not-a-folder")) << "a regular file";
             // The output's parent is the regular file written on the line above, so no folder can
             // be opened there.
             paths.output = folder.File("not-a-folder/out.mp4");
         }},
    };
    return cases;
}

} // namespace tarnwick::test
