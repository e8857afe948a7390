#include "capture/SharedState.h"

namespace lv {

TSharedState& sharedState()
{
    static TSharedState state;
    return state;
}

} // namespace lv
