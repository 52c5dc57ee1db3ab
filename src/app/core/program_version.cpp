/*
 * Returns the build-defined TARNWICK_VERSION text as the program's version.
 */
#include "app/core/program_version.h"

namespace tarnwick::app {

const char* ProgramVersion() { return TARNWICK_VERSION; }

} // namespace tarnwick::app
