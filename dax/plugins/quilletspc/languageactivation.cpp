// The language of the module, fixed on the thread that loads it as the module's static objects are made.
#include "system/language.h"

namespace {
const Tavrin::LanguageActivator g_languageActivator;
} // namespace
