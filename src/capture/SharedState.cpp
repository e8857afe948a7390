/*
 * Builds the shared state on the first call; later calls return the same object.
 */
#include "capture/SharedState.h"

namespace lv {

TSharedState& SharedState()
{
    static TSharedState state;
    return state;
}

} // namespace lv
