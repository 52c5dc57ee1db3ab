#pragma once
// The program's version, one number for the windows' caption, both programs' --version, the
// desktop metadata and the manual pages (the build's project version).

namespace tarnwick::app {

// "1.33".
const char* ProgramVersion();

} // namespace tarnwick::app
