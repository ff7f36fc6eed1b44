// The module's application object; it plays no part in saving or loading.
#pragma once

#include "platform/mfc.h"

namespace Tavrin::Kyt::QuilletSpc {

class QuilletSpcApp : public Platform::CWinApp {
public:
    QuilletSpcApp() = default;
    bool InitInstance() override;
};

} // namespace Tavrin::Kyt::QuilletSpc
