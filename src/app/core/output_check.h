#pragma once
// After a job: does the output hold what the preset and the source promise? A user must never
// take a broken file for a finished one. Both front ends judge their outputs with this; it reads
// files with the media libraries, so it must not run inside a component's event handler.

#include "engine/engine_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::app {

struct OutputExpectation {
    bool video = false;      // the preset makes video and the job takes the source's pictures
    bool audio = false;      // the job takes the source's sound
    int64_t durationMs = -1; // expected length; -1 when the source does not say
    // The same for a source whose clock starts late (a recording's offset) in a container that
    // counts its length from zero, so that it includes the offset: the output starts at zero
    // and lasts only this long. -1 when the source starts at zero.
    int64_t durationWithoutOffsetMs = -1;
    // What the job left out of the output because it cannot be converted, said when the job
    // converts; empty when it took everything.
    std::string leftOut;
};

struct OutputCheck {
    std::string failure; // empty when the output is as expected, else why not
    // The output holds the streams it should, only its length is off: it may be all that a
    // damaged source gave, so it is worth keeping.
    bool onlyTheLength = false;
};

// What to expect from converting the source with the trim (0 = none) of the run, by a job that
// left out the streams `leftOut` names. The media libraries must be loaded. The source's own
// description failing gives the empty expectation.
OutputExpectation ExpectationFor(const std::string& source, bool presetMakesVideo,
                                 int32_t trimStartMs, int32_t trimLengthMs,
                                 const std::vector<engine::TLeftOutStream>& leftOut = {});

// Why the output is not as expected ("no video stream", "lasts 1.2 s, 3.0 s expected", ...).
OutputCheck CheckOutput(const std::string& output, const OutputExpectation& expected);

// What becomes of an output that failed its check: one that only came out short is kept (it
// may be all a damaged source holds), any other is removed, since under its name it would
// pass for a finished conversion. Returns what to add to the reason: "; the output was kept",
// "; the output was removed" or why it could not be removed.
std::string DisposeOfFailedOutput(const std::string& output, const OutputCheck& check);

} // namespace tarnwick::app
