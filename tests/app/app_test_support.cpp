/*
 * Gives a test its own home: for the object's lifetime HOME, XDG_CONFIG_HOME and XDG_STATE_HOME
 * point into its temporary folder. On destruction each variable gets its earlier value back, or is
 * removed if it was unset before.
 */
#include "app/app_test_support.h"

#include <cstdlib>
#include <filesystem>

namespace tarnwick::test {
namespace {

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

// The old values are captured in the initializer list, before the body overwrites them.
ScopedHome::ScopedHome()
    : oldHome_(Variable("HOME")), oldConfig_(Variable("XDG_CONFIG_HOME")),
      oldState_(Variable("XDG_STATE_HOME")) {
    std::filesystem::create_directories(Home());
    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
    setenv("XDG_STATE_HOME", State().c_str(), 1);
}

ScopedHome::~ScopedHome() {
    Restore("HOME", oldHome_);
    Restore("XDG_CONFIG_HOME", oldConfig_);
    Restore("XDG_STATE_HOME", oldState_);
}

} // namespace tarnwick::test
