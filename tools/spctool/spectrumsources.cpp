/*
 * Gets a file's spectra for spctool's commands. LoadAll reads the file first, and only when it
 * raises does the file's kind, taken from its main header, decide between the reader of every
 * variant and a refusal. RefuseUnlessOwnKind turns every kind but the module's own into a
 * UserError, and RaiseNotRead adds the refusals for a file of the module's own kind. Each refusal
 * carries FullError of the original failure, so --verbose can show it while the message names the
 * file in the user's words.
 */
#include "spectrumsources.h"
#include "fileaccess.h"
#include "spcfilekind.h"
#include "usererror.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "quilletspcimpl.h"
#include "stringhelper.h"

#include <string>

namespace Spctool {

namespace {

using namespace Tavrin::Kyt::QuilletSpc;
using Tavrin::CTavrinException;
using Tavrin::Platform::FromUtf8;

// Never returns. RefuseUnlessOwnKind throws for every kind but Own, so the checks after that call
// deal only with a file whose header is of the module's kind.
[[noreturn]] void RaiseNotRead(const std::string& path, const SpcFileKind& kind,
                               const CTavrinException& error) {
    // notRead finishes the message for the Other case, e.g. "x.spc: is an SPC file of the old
    // format, which the module's loader does not read; ...".
    RefuseUnlessOwnKind(path, kind,
                        "which the module's loader does not read; without --strict the reader of every SPC "
                        "variant reads it",
                        error);
    // The module's own kind, refused all the same: the file is damaged. Its own messages say where; a
    // failed check is no message for a user.
    if (error.GetHResult() == Tavrin::c_hrCheckFailed) {
        throw UserError(path + ": the SPC file is damaged: the module's loader refuses it (--verbose shows "
                               "its check)",
                        FullError(error));
    }
    // Any other failure of a file of the module's own kind is passed on as the loader's own
    // message.
    throw UserError(PlainMessage(error), FullError(error));
}

} // namespace

// Only Own leaves the switch without a throw, so a caller that goes on after this call knows the
// file is of the module's own kind.
void RefuseUnlessOwnKind(const std::string& path, const SpcFileKind& kind, const std::string& notRead,
                         const CTavrinException& error) {
    switch (kind.kind) {
    case SpcKind::NotSpc:
        throw UserError(path + ": is not an SPC file", FullError(error));
    case SpcKind::CutShort:
        throw UserError(path + ": is an SPC file " + kind.what, FullError(error));
    case SpcKind::BigEndian:
        throw UserError(path + ": is an SPC file " + kind.what + ", which spctool does not read",
                        FullError(error));
    case SpcKind::Other:
        throw UserError(path + ": is an SPC file " + kind.what + ", " + notRead, FullError(error));
    case SpcKind::Own:
        break;
    }
}

// The error of LoadAll is kept through every later step, and each refusal reports that error
// rather than the second reader's.
ToolSpectra LoadSpectraForTool(const std::string& path, bool strict, std::ostream& notes, const bool* stop) {
    RequireReadable(path);
    const std::wstring file = FromUtf8(path);
    ToolSpectra result;
    try {
        result.spectra = QuilletSpcImpl().LoadAll(file, stop);
        return result;
    } catch (const CTavrinException& error) {
        RefuseWithSystemCause(path, error);
        SpcFileKind kind = SpcFileKindOf(path);
        // With strict, an Other file skips the second reader and is refused by the check below.
        if (kind.kind == SpcKind::Other && !strict) {
            try {
                result.any = ReadAnySpc(file);
            } catch (const CTavrinException& anyError) {
                throw UserError(PlainMessage(anyError), FullError(anyError));
            }
        } else if (kind.kind == SpcKind::Own) {
            // A header of the module's kind over sub-files of integer Y values is another kind too; a file
            // that this reader refuses as well is damaged, and LoadAll's failure says how.
            try {
                // The second reader decides here. A file it refuses, or one it reads without
                // integer Y values, goes to RaiseNotRead with LoadAll's error.
                result.any = ReadAnySpc(file);
            } catch (const CTavrinException&) {
                RaiseNotRead(path, kind, error);
            }
            if (!result.any->integerY) {
                RaiseNotRead(path, kind, error);
            }
            // Rewriting the kind makes the strict check and the note below treat the file as Other
            // and name what sets it apart.
            kind = {SpcKind::Other, "with integer Y values in its sub-files"};
        }
        // This refuses a file that no second reading took (NotSpc, CutShort, BigEndian) and, under
        // strict, any file. RaiseNotRead gives each kind its own message.
        if (!result.any || strict) {
            RaiseNotRead(path, kind, error);
        }
        // Only a file read by the second reader gets here, and the note tells the user which
        // reader produced what follows.
        notes << "spctool: " << path << ": an SPC file " << kind.what
              << "; read with the reader of every SPC variant\n";
    }
    // On this path spectra stays empty because LoadAll raised before it was assigned, so callers
    // tell the two readers apart by whether any is set.
    return result;
}

} // namespace Spctool
