#include "app/dialog_face.h"

namespace tavlo {

QString SystemFaceFor(const QString&) {
    // fontconfig has no table of Windows aliases: the like faces stand in.
    return {};
}

}  // namespace tavlo
