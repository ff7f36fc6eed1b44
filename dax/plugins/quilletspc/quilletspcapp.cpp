/*
 * Starts the module's application object through the base CWinApp initialisation.
 */
#include "quilletspcapp.h"

namespace Tavrin::Kyt::QuilletSpc {

bool QuilletSpcApp::InitInstance() {
    return CWinApp::InitInstance();
}

} // namespace Tavrin::Kyt::QuilletSpc
