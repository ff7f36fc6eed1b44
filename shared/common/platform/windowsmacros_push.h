// Opens a stretch of our declarations of Windows names: a host's macros of the same names (from its
// compatibility headers) are set aside here and come back at the matching windowsmacros_pop.h.
// Included once per stretch, so no include guard.
#pragma push_macro("MAX_PATH")
#undef MAX_PATH
#pragma push_macro("S_OK")
#undef S_OK
#pragma push_macro("S_FALSE")
#undef S_FALSE
#pragma push_macro("E_FAIL")
#undef E_FAIL
#pragma push_macro("E_INVALIDARG")
#undef E_INVALIDARG
#pragma push_macro("E_NOTIMPL")
#undef E_NOTIMPL
#pragma push_macro("E_OUTOFMEMORY")
#undef E_OUTOFMEMORY
#pragma push_macro("E_POINTER")
#undef E_POINTER
#pragma push_macro("E_UNEXPECTED")
#undef E_UNEXPECTED
#pragma push_macro("CO_E_NOTINITIALIZED")
#undef CO_E_NOTINITIALIZED
#pragma push_macro("RPC_E_CHANGED_MODE")
#undef RPC_E_CHANGED_MODE
#pragma push_macro("COINIT_MULTITHREADED")
#undef COINIT_MULTITHREADED
#pragma push_macro("COINIT_APARTMENTTHREADED")
#undef COINIT_APARTMENTTHREADED
#pragma push_macro("COINIT_DISABLE_OLE1DDE")
#undef COINIT_DISABLE_OLE1DDE
#pragma push_macro("COINIT_SPEED_OVER_MEMORY")
#undef COINIT_SPEED_OVER_MEMORY
#pragma push_macro("LOAD_LIBRARY_AS_DATAFILE")
#undef LOAD_LIBRARY_AS_DATAFILE
#pragma push_macro("LOAD_LIBRARY_AS_IMAGE_RESOURCE")
#undef LOAD_LIBRARY_AS_IMAGE_RESOURCE
