// kytcommon
