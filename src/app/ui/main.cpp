// tarnwick: the desktop converter. tarnwick [--new-window] [FILE...]
#include "app/ui/application.h"

int main(int argc, char** argv) { return tarnwick::ui::RunProgram(argc, argv); }
