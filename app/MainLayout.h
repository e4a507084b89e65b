#pragma once
// The main form's stored layout and its events, bound by name to TMainForm's handlers.

#include <span>

#include "platform/web/controls/Layout.h"

class TMainForm;

std::span<const web::TLayoutItem> MainFormLayout();
std::span<const web::TEventBinding> MainFormEvents();
std::span<const web::THandlerEntry<TMainForm>> MainFormHandlers();

// The design size of the form's client area.
inline constexpr int MainFormWidth = 810;
inline constexpr int MainFormHeight = 572;
