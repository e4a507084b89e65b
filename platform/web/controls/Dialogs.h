#pragma once
// The types of the session's dialogs and the modal results the browser's answers carry.

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/web/Component.h"

namespace web {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// Runs on the request that carries the answer, with the session's form current. Comp is the form
// that asked; ARes the button's modal result.
using TUniDialogCallBackAnonProc = std::function<void(TComponent* Comp, int ARes)>;

}  // namespace web
