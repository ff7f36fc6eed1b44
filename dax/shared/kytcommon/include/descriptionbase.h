// The root of the instrument descriptions that are created by type name and stored as XML.
#pragma once

#include "dyncreate.h"

namespace Tavrin::Kyt::Common {

class DescriptionBase : public DynCreate {};

} // namespace Tavrin::Kyt::Common
