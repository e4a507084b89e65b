// A form and its controls reach their page through the host their session hands them: with a host
// of the test's own, the controls run without a session or a socket.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/UString.h"
#include "platform/web/controls/Edit.h"
#include "platform/web/controls/Form.h"
#include "platform/web/controls/FormHost.h"
#include "platform/web/controls/Image.h"
#include "platform/web/session/Session.h"

using namespace web;

namespace {

// Writes down what the form asks of its page, one line each.
class RecordingHost final : public FormHost {
public:
  // Kept in call order, the lines let a test compare the whole sequence of requests.
  void Focus(const std::string& control) override { asked.push_back("focus " + control); }
  void ShowToast(std::u16string_view text) override { asked.push_back("toast " + rtl::Utf16ToUtf8(text)); }
  void ShowMessage(std::u16string_view text) override { asked.push_back("message " + rtl::Utf16ToUtf8(text)); }
  // The line holds the asker's name, the text and the button count, as "dialog PlainForm Sure ?
  // 2".
  void MessageDlg(TComponent* asker, std::u16string_view text, TMsgDlgType, const TMsgDlgButtons& buttons,
                  TUniDialogCallBackAnonProc) override {
    asked.push_back("dialog " + asker->Name() + " " + rtl::Utf16ToUtf8(text) + " " + std::to_string(buttons.size()));
  }
  // An empty JPEG records "none" and publishes no URL; any other gets /image/ plus the control
  // name.
  std::string PublishImage(const std::string& control, std::string jpeg) override {
    asked.push_back("image " + control + (jpeg.empty() ? " none" : " jpeg"));
    return jpeg.empty() ? std::string() : "/image/" + control;
  }
  // A compact picture is published under the same URL a JPEG would get.
  std::string PublishImage(const std::string& control, std::shared_ptr<const TCompactPicture>) override {
    asked.push_back("image " + control + " compact");
    return "/image/" + control;
  }

  std::vector<std::string> asked;
};

class TPlainForm : public TUniForm {
public:
  TPlainForm() : TUniForm("PlainForm") {
    edit = Add<TUniEdit>("edName", nullptr);
    image = Add<TUniImage>("imPicture", nullptr);
  }
  TUniEdit* edit;
  TUniImage* image;
};

TEST(FormHost, AFormAsksItsHostForWhatThePageShows) {
  TPlainForm form;
  RecordingHost host;
  form.SetHost(&host);
  form.ShowToast(u"saved");
  form.ShowMessage(u"hello");
  // The form itself is the asker, so the dialog line names PlainForm, with its two buttons
  // counted.
  form.MessageDlg(u"Sure ?", mtConfirmation, {mbYes, mbNo}, nullptr);
  form.edit->SetFocus();
  // One colour: kept compact.
  graphics::TBitmap bitmap;
  bitmap.SetWidth(8);
  bitmap.SetHeight(8);
  form.image->Picture()->Assign(&bitmap);
  // Clearing the picture publishes an empty JPEG, recorded as "none".
  form.image->Picture()->Assign(nullptr);
  const std::vector<std::string> expected = {"toast saved",   "message hello",         "dialog PlainForm Sure ? 2",
                                             "focus edName",  "image imPicture compact", "image imPicture none"};
  EXPECT_EQ(host.asked, expected);
}

TEST(FormHost, AFormOnNoPageRefusesWhatOnlyAPageCanShow) {
  TPlainForm form;
  // With no host set, a toast or a focus throws rtl::Exception.
  EXPECT_THROW(form.ShowToast(u"lost"), rtl::Exception);
  EXPECT_THROW(form.edit->SetFocus(), rtl::Exception);
  // Made without a page, the controls keep their own state all the same.
  form.edit->SetText(u"kept");
  EXPECT_EQ(form.edit->Text(), u"kept");
}

TEST(FormHost, TheSessionIsTheHostOfEveryFormItAdopts) {
  TUniGUISession session("0123456789abcdef0123456789abcdef", u"Title", std::make_shared<const TServerMessages>());
  auto first = std::make_unique<TPlainForm>();
  auto second = std::make_unique<TPlainForm>();
  TPlainForm* firstForm = first.get();
  TPlainForm* secondForm = second.get();
  // Adopting a form makes the session its host, and both forms get the same session.
  session.AdoptForm(std::move(first));
  session.AdoptForm(std::move(second));
  EXPECT_EQ(&firstForm->Host(), &session);
  EXPECT_EQ(&secondForm->Host(), &session);
  secondForm->ShowToast(u"from the second");
  // The toast lands in the session's outbox, which TakeOutbox hands over as JSON commands; only
  // the second form asked for one.
  const auto outbox = session.TakeOutbox();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0].at("text").as_string(), "from the second");
}

// A page that never answers its confirmations keeps only the server's number of them: the oldest go.
TEST(FormHost, TheSessionKeepsTheServersNumberOfUnansweredConfirmations) {
  ServerLimits limits;
  limits.maxPendingDialogs = 2;
  ASSERT_LT(limits.maxPendingDialogs, web::limits::kMaxPendingDialogs);
  TUniGUISession session("0123456789abcdef0123456789abcdef", u"Title", std::make_shared<const TServerMessages>(), {}, limits);
  std::vector<int> answered;
  // Three confirmations against a limit of two: the first is dropped when the third is asked.
  for (int asked = 1; asked <= 3; ++asked)
    session.MessageDlg(nullptr, u"Sure ?", mtConfirmation, {mbYes, mbNo}, [&answered, asked](TComponent*, int) { answered.push_back(asked); });
  const auto outbox = session.TakeOutbox();
  ASSERT_EQ(outbox.size(), 3u);
  // Each queued confirmation is answered by its id, the dropped first included; only the two kept
  // run their callbacks, in order.
  for (const auto& command : outbox) session.AnswerDialog(command.at("id").as_int64(), mrYes);
  EXPECT_EQ(answered, (std::vector<int>{2, 3}));
}

}  // namespace
