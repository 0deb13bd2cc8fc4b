// Boot-loader commands (jumper in programming position): read, erase, program.
#include "app/tavlo_dlg.h"

namespace tavlo {
void CtavloDlg::ReadPreamble() {}
void CtavloDlg::OnReadPic() {}
void CtavloDlg::OnErasePic() {}
void CtavloDlg::OnWritePic() {}
}  // namespace tavlo
