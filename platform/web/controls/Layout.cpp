/*
 * Builds a form's controls from a table of layout rows. LoadLayout walks the rows in order and
 * finds each row's parent by name among the controls already made. Make creates the control of the
 * row's kind with the settings only that kind uses, then LoadLayout applies the settings every
 * control shares. A parent is looked up when its child is made, so a row must come after its
 * parent's row.
 */
#include "platform/web/controls/Layout.h"

#include <string>

#include "platform/rtl/Exception.h"
#include "platform/web/controls/Button.h"
#include "platform/web/controls/HtmlFrame.h"
#include "platform/web/controls/Image.h"
#include "platform/web/controls/ImageList.h"
#include "platform/web/controls/Timer.h"

namespace web {

// Joins both parts, so what "parent" with name "Main" gives "The layout names an unknown parent:
// Main".
void ThrowLayoutFault(std::string_view what, std::string_view name) {
  throw rtl::Exception("The layout names an unknown " + std::string(what) + ": " + std::string(name));
}

namespace {

// Adds the control to the form under its name and parent and returns it for the shared settings;
// each case reads only the fields of TLayoutItem its kind uses.
TUniControl* Make(TUniForm& form, const TLayoutItem& item, TUniControl* parent) {
  switch (item.kind) {
    case TControlKind::SimplePanel: {
      auto* panel = form.Add<TUniSimplePanel>(item.name, parent);
      panel->SetBorder(item.border);
      return panel;
    }
    case TControlKind::ContainerPanel:
      return form.Add<TUniContainerPanel>(item.name, parent);
    case TControlKind::Panel: {
      auto* panel = form.Add<TUniPanel>(item.name, parent);
      panel->SetTitle(std::u16string(item.title));
      panel->SetTitleVisible(item.titleVisible);
      panel->SetTitleAlign(item.titleAlign);
      panel->SetCaption(std::u16string(item.caption));
      panel->SetCollapsible(item.collapsible);
      panel->SetCollapseDirection(item.collapseDirection);
      return panel;
    }
    case TControlKind::Edit: {
      auto* edit = form.Add<TUniEdit>(item.name, parent);
      edit->SetCharCase(item.charCase);
      edit->SetEmptyText(std::u16string(item.emptyText));
      edit->SetReadOnly(item.readOnly);
      edit->SetMaxLength(item.maxLength);
      return edit;
    }
    case TControlKind::Button: {
      auto* button = form.Add<TUniButton>(item.name, parent);
      button->SetCaption(std::u16string(item.caption));
      // Only a row that names an image list sets one; the image index is set either way.
      if (item.images) button->SetImages(form.Find<TUniNativeImageList>(item.images));
      button->SetImageIndex(item.imageIndex);
      button->SetModalResult(item.modalResult);
      return button;
    }
    case TControlKind::ListBox: {
      auto* list = form.Add<TUniListBox>(item.name, parent);
      list->SetBorderStyle(item.borderStyle);
      return list;
    }
    case TControlKind::HTMLFrame:
      return form.Add<TUniHTMLFrame>(item.name, parent);
    case TControlKind::Image: {
      auto* image = form.Add<TUniImage>(item.name, parent);
      image->SetCenter(item.center);
      return image;
    }
    case TControlKind::Timer: {
      auto* timer = form.Add<TUniTimer>(item.name, parent);
      timer->SetInterval(item.interval);
      return timer;
    }
    case TControlKind::ImageList:
      return form.Add<TUniNativeImageList>(item.name, parent);
  }
  // A kind outside the enumeration: a layout table built from a bad number.
  ThrowLayoutFault("kind of control for", item.name);
}

}  // namespace

void LoadLayout(TUniForm& form, std::span<const TLayoutItem> items) {
  for (const TLayoutItem& item : items) {
    TUniControl* parent = nullptr;
    // A null parent puts the control straight on the form. A named parent that FindControl does
    // not return, one whose row comes later included, stops loading with an exception; controls
    // added before it stay on the form.
    if (item.parent && !(parent = form.FindControl(item.parent))) ThrowLayoutFault("parent", item.parent);
    TUniControl* control = Make(form, item, parent);
    // Set here, whatever the kind, so no case of Make repeats them.
    control->SetAlign(item.align);
    control->SetBounds(item.left, item.top, item.width, item.height);
    control->SetTabOrder(item.tabOrder);
    control->SetColor(item.color);
    control->SetHint(std::u16string(item.hint));
    control->SetShowHint(item.showHint);
    control->SetAccessibleName(std::u16string(item.accessibleName));
  }
}

}  // namespace web
