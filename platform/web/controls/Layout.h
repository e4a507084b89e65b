#pragma once
// A form's stored layout: one row per control (kind, name, parent, alignment, bounds and the
// settings that matter), in creation order, parents first; and the events bound by name to the
// form's handler methods through a name-to-handler table.

#include <span>
#include <string_view>

#include "platform/web/controls/Edit.h"
#include "platform/web/controls/Form.h"
#include "platform/web/controls/ListBox.h"
#include "platform/web/controls/Panels.h"

namespace web {

enum class TControlKind { SimplePanel, ContainerPanel, Panel, Edit, Button, ListBox, HTMLFrame, Image, Timer, ImageList };

struct TLayoutItem {
  TControlKind kind;
  const char* name;
  const char* parent = nullptr;  // nullptr: the form itself
  TAlign align = alNone;
  int left = 0, top = 0, width = 0, height = 0;
  int tabOrder = -1;
  std::u16string_view caption = {};
  std::u16string_view emptyText = {};
  std::u16string_view hint = {};
  bool showHint = false;
  std::u16string_view accessibleName = {};  // where no caption or hint names the control
  bool readOnly = false;
  TEditCharCase charCase = ecNormal;
  int maxLength = 0;             // an edit's, in UTF-16 code units; 0: no limit
  TColor color = clNone;
  bool border = false;
  std::u16string_view title = {};
  bool titleVisible = false;
  TAlignment titleAlign = taLeftJustify;
  bool collapsible = false;
  TCollapseDirection collapseDirection = cdDefault;
  TUniBorderStyle borderStyle = ubsDefault;
  bool center = false;
  const char* images = nullptr;  // the image list of a button's icon
  int imageIndex = -1;
  int modalResult = 0;
  int interval = 0;              // a timer's, in milliseconds
};

struct TEventBinding {
  const char* control;  // nullptr: the form (OnShow)
  const char* event;
  const char* handler;
};

template <class F>
struct THandlerEntry {
  const char* name;
  void (F::*method)(TComponent* Sender);
};

// Raises rtl::Exception saying that the layout's what (a parent, a handler, ...) names nothing the
// form has.
[[noreturn]] void ThrowLayoutFault(std::string_view what, std::string_view name);

// Makes the controls of the layout on the form; a parent or image list that is not made yet, or a
// kind of control that is none of the kinds, raises rtl::Exception.
void LoadLayout(TUniForm& form, std::span<const TLayoutItem> items);

// Binds each event to the handler of that name; a handler missing from the table, or a control
// missing from the form, raises rtl::Exception.
template <class F>
void BindEvents(F& form, std::span<const TEventBinding> bindings, std::span<const THandlerEntry<F>> handlers) {
  for (const TEventBinding& binding : bindings) {
    const THandlerEntry<F>* entry = nullptr;
    for (const auto& candidate : handlers)
      if (std::string_view(candidate.name) == binding.handler) entry = &candidate;
    if (!entry) ThrowLayoutFault("handler", binding.handler);
    TNotifyEvent handler = [&form, method = entry->method](TComponent* sender) { (form.*method)(sender); };
    if (!binding.control) {
      form.OnShow = std::move(handler);
    } else {
      TUniControl* control = form.FindControl(binding.control);
      if (!control) ThrowLayoutFault("control with events", binding.control);
      control->Bind(binding.event, std::move(handler));
    }
  }
}

}  // namespace web
