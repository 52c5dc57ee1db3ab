/*
 * Converts row states to and from their stored names through one table, so both directions agree.
 */
#include "app/core/row_state.h"

#include <array>
#include <utility>

namespace tarnwick::app {
namespace {

constexpr std::array<std::pair<TRowState, std::string_view>, 7> Names{{
    {TRowState::None, "none"},
    {TRowState::Waiting, "waiting"},
    {TRowState::Converting, "converting"},
    {TRowState::Done, "done"},
    {TRowState::Failed, "failed"},
    {TRowState::Stopped, "stopped"},
    {TRowState::LeftOut, "left out"},
}};

} // namespace

std::string_view RowStateName(TRowState state) {
    for (const auto& [value, name] : Names)
        if (value == state) return name;
    // A value not in the table falls back to "none".
    return "none";
}

std::optional<TRowState> RowStateFromName(std::string_view name) {
    for (const auto& [value, text] : Names)
        if (text == name) return value;
    return std::nullopt;
}

} // namespace tarnwick::app
