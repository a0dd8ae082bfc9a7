/*
 * Builds the name and number table from the three identifier lists.
 */
#include "app/CommandIds.h"

namespace qn::app {
namespace {

// #name turns each entry into its name as a string.
#define QN_NAMED_ID(name, value) { #name, value },
constexpr SNamedId kNamedIds[] = { QN_MAIN_WINDOW_IDS(QN_NAMED_ID) QN_TOOL_IDS(QN_NAMED_ID) QN_EFFECT_IDS(QN_NAMED_ID) };
#undef QN_NAMED_ID

} // namespace

std::span<const SNamedId> NamedIds()
{
    return kNamedIds;
}

} // namespace qn::app
