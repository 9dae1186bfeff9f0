#include "PryxShared/View/Persistence/ViewStatePersistObject.h"

namespace pz::View::Persistence
{
pz::Result ReportMissingViewState()
{
    pz::Error::LogResult(pz::Result_Error, "View/Persistence/ViewStatePersistObject",
                         "pz::View::Persistence::ViewStatePersistObject::Persist", __LINE__);
    return pz::UlvoPersist::KeepGoingOnError ? pz::Result_Success : pz::Result_Error;
}
} // namespace pz::View::Persistence
