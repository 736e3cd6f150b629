/*
 * Decides whether the player has to be asked for consent, shows the question as a dialog built
 * from scene objects, and keeps the reply in memory and in a small file. The order of calls is an
 * info update, then loading a form, then showing it; loading gives an error until an update has
 * been made. A button press ends in ConsentDialog::finish, which records the answer, lets go of
 * the dialog and tells the caller. Forms, the dialog and the posted update and load callbacks
 * watch a token owned by the SDK, so they notice when it is gone.
 */
#include "engine/kits/consent_sdk.h"

#include <unistd.h>

#include <algorithm>

#include "engine/kits/consent_file.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble {

struct LocalConsentSdk::State {
  Options options;
  std::string answer;
  // Set by an info update and cleared by resetAnswer; while it is false no form counts as
  // available, whatever formAvailable still holds.
  bool updated = false;
  bool formAvailable = false;
  Status status = Status::Undetermined;
  RequestParameters last;
  Ref<ConsentDialog> dialog;
  // Only its expiry matters, not the number in it: the SDK holds the one strong pointer, so weak
  // copies run out with the SDK.
  std::shared_ptr<int> life = std::make_shared<int>(0);
};

// A form may outlive the SDK that made it, so show() tests the token before it touches the bare
// reference.
class LocalConsentSdk::LocalForm final : public ConsentSdk::Form {
 public:
  LocalForm(LocalConsentSdk& sdk, std::weak_ptr<void> life) : sdk_(sdk), life_(std::move(life)) {}
  void show(std::function<void(const Error*)> onDismissed) override {
    Error e;
    // showForm gets a copy of onDismissed, because a refusal still needs the original for the post
    // below. On success the dialog's copy is called when the player closes it.
    if (life_.expired()) {
      e = {4, "the consent SDK is gone"};
    } else if (sdk_.showForm(onDismissed, &e)) {
      return;
    }
    // Like every SDK callback, the failure arrives on a later frame, never inside the call.
    Services::post([onDismissed = std::move(onDismissed), e] {
      if (onDismissed) onDismissed(&e);
    });
  }

 private:
  LocalConsentSdk& sdk_;
  std::weak_ptr<void> life_;
};

namespace {
// An empty folder gives an empty path, which the callers take to mean that nothing is kept on
// disk; "data" gives "data/consent.json".
std::string filePath(const std::string& dir) {
  return dir.empty() ? std::string() : dir + "/" + LocalConsentSdk::kFile;
}

Text& addConsentText(World& w, GameObject& parent, const char* name, const std::string& text, UiLayout layout,
                     float size, Color color = {1, 1, 1, 1}) {
  GameObject& o = w.createObject(name, &parent);
  Text& t = o.addComponent<Text>(text, size);
  t.layout = layout;
  t.color = color;
  return t;
}

// The op string must be one that ConsentDialog::reflect registers, since the button finds the
// dialog's method by that name.
Button& addButton(World& w, GameObject& parent, ConsentDialog& dialog, const char* name, const char* label,
                  const char* op, UiLayout layout, Color color) {
  GameObject& o = w.createObject(name, &parent);
  Image& look = o.addComponent<Image>(color);
  look.layout = layout;
  look.cornerRadius = 22;
  Button& b = o.addComponent<Button>();
  b.layout = layout;
  b.color = color;
  b.bind(dialog, op);
  addConsentText(w, o, "Label", label, UiLayout::fill(), 44, {0.07f, 0.07f, 0.1f, 1});
  return b;
}
}  // namespace

// A stored answer makes the status Obtained before any update. A missing file is passed over in
// silence, while one without a known answer gets a warning; both leave the status Undetermined.
LocalConsentSdk::LocalConsentSdk(Options options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  std::string path = filePath(state_->options.dataDir), a;
  if (!path.empty() && readConsentAnswer(path, a)) {
    if (a == "accepted" || a == "declined") {
      state_->answer = a;
      state_->status = Status::Obtained;
    } else {
      logWarning("consent: ignoring the unreadable answer in " + path + "; the player will be asked again");
    }
  }
}

LocalConsentSdk::~LocalConsentSdk() {
  if (ConsentDialog* d = state_->dialog.get()) {
    // Cut loose before the object is destroyed, so a late press makes finish return at once. The
    // form's onDismissed is not called in this case.
    d->sdk_ = nullptr;
    d->world().destroy(d->gameObject());
  }
}

// The status is settled before this returns; only the callback waits, and it is dropped if the SDK
// has gone by then.
void LocalConsentSdk::requestConsentInfoUpdate(const RequestParameters& params,
                                               std::function<void(const Error*)> done) {
  State& s = *state_;
  s.last = params;
  const auto& ids = params.debugSettings.testDeviceHashedIds;
  bool testDevice = !s.options.deviceHashedId.empty() &&
                    std::find(ids.begin(), ids.end(), s.options.deviceHashedId) != ids.end();
  // With inEea false, no answer and no under-age tag, a listed test device set to EEA ends up
  // Required; the same request from an unlisted device gives NotRequired.
  bool inEea = s.options.inEea;
  if (testDevice && params.debugSettings.geography == DebugGeography::EEA) inEea = true;
  if (testDevice && params.debugSettings.geography == DebugGeography::NotEEA) inEea = false;

  s.updated = true;
  if (params.tagForUnderAgeOfConsent) {
    // A child cannot give consent: no form is offered, and the house ads are not personalised anyway.
    s.formAvailable = false;
    s.status = s.answer.empty() ? Status::NotRequired : Status::Obtained;
  } else {
    s.formAvailable = true;
    if (!s.answer.empty())
      s.status = Status::Obtained;
    else
      s.status = inEea ? Status::Required : Status::NotRequired;
  }
  std::weak_ptr<int> life = s.life;
  Services::post([life, done = std::move(done)] {
    if (!life.expired() && done) done(nullptr);
  });
}

bool LocalConsentSdk::isConsentFormAvailable() const {
  return state_->updated && state_->formAvailable;
}

// Success or failure is fixed at the time of the call and delivered later, so a resetAnswer in
// between does not take the form back. The callback gets either a form or an error, never both.
void LocalConsentSdk::loadConsentForm(std::function<void(std::shared_ptr<Form>, const Error*)> done) {
  std::shared_ptr<Form> form;
  Error e;
  if (!state_->updated)
    e = {2, "consent information has not been updated"};
  else if (!state_->formAvailable)
    e = {3, "no consent form is available"};
  else
    form = std::make_shared<LocalForm>(*this, state_->life);
  std::weak_ptr<int> life = state_->life;
  Services::post([life, form, e, done = std::move(done)] {
    if (life.expired() || !done) return;
    if (form)
      done(form, nullptr);
    else
      done(nullptr, &e);
  });
}

ConsentSdk::Status LocalConsentSdk::consentStatus() const {
  return state_->status;
}
std::string LocalConsentSdk::answer() const {
  return state_->answer;
}
const ConsentSdk::RequestParameters& LocalConsentSdk::lastRequest() const {
  return state_->last;
}
ConsentDialog* LocalConsentSdk::dialog() const {
  return state_->dialog.get();
}

// A dialog already on screen stays open, and a press on it would still record a new answer.
void LocalConsentSdk::resetAnswer() {
  state_->answer.clear();
  state_->status = Status::Undetermined;
  state_->updated = false;
  std::string path = filePath(state_->options.dataDir);
  if (!path.empty()) ::unlink(path.c_str());
}

void LocalConsentSdk::recordAnswer(const std::string& answer) {
  // Memory comes first: if the file cannot be written, the answer still holds for this run.
  state_->answer = answer;
  state_->status = Status::Obtained;
  std::string path = filePath(state_->options.dataDir), why;
  if (path.empty()) return;
  if (!writeConsentAnswer(path, answer, &why)) logWarning("consent: could not keep the answer: " + why);
}

// Both refusals come before anything is built; they fill in *error, which must not be null, and
// leave onDismissed uncalled.
bool LocalConsentSdk::showForm(std::function<void(const Error*)> onDismissed, Error* error) {
  State& s = *state_;
  if (!s.options.world) {
    *error = {5, "no screen to show the consent form on"};
    return false;
  }
  if (s.dialog) {
    *error = {6, "a consent form is already on screen"};
    return false;
  }
  World& w = *s.options.world;
  GameObject& root = w.createObject(kDialogName);
  root.addComponent<Canvas>().sortOrder = s.options.sortOrder;
  ConsentDialog& dialog = root.addComponent<ConsentDialog>();
  dialog.sdk_ = this;
  dialog.sdkLife_ = s.life;
  dialog.onDismissed_ = std::move(onDismissed);

  GameObject& shade = w.createObject("Shade", &root);
  Image& dim = shade.addComponent<Image>(Color{0, 0, 0, 0.6f});
  dim.layout = UiLayout::fill();
  dim.bleed = true;                                // over the whole screen, a wide phone's corners too
  Button& blocker = shade.addComponent<Button>();  // keeps presses from reaching the menu below
  blocker.layout = UiLayout::fill();
  blocker.bleed = true;
  // The pressed colour equals the normal one, so touching the shade shows no change.
  blocker.color = blocker.pressedColor = {0, 0, 0, 0.6f};
  blocker.bind([] {});
  GameObject& panel = w.createObject("Panel", &root);
  Image& back = panel.addComponent<Image>(Color{0.08f, 0.09f, 0.14f, 0.97f});
  back.layout = UiLayout::at({0.5f, 0.5f}, {1200, 700});
  back.cornerRadius = 24;
  addConsentText(w, panel, "Title", "Your privacy", UiLayout::at({0.5f, 0}, {1000, 100}, {0, 40}, {0.5f, 0}),
                 64, {0.98f, 0.74f, 0.12f, 1});
  addConsentText(
      w, panel, "Body",
      "Street Rumble shows ads to stay free. Do you agree that we and our ad partners use data from "
      "this device to choose and measure them? You can answer either way and keep playing.",
      UiLayout::at({0.5f, 0.45f}, {1060, 300}), 36);
  addButton(w, panel, dialog, "AcceptButton", "Accept", "Accept",
            UiLayout::at({0.3f, 1}, {380, 110}, {0, -50}, {0.5f, 1}), {0.22f, 0.74f, 0.33f, 1});
  addButton(w, panel, dialog, "DeclineButton", "Decline", "Decline",
            UiLayout::at({0.7f, 1}, {380, 110}, {0, -50}, {0.5f, 1}), {0.72f, 0.75f, 0.82f, 1});
  addButton(w, panel, dialog, "CloseButton", "X", "Close", UiLayout::at({1, 0}, {90, 90}, {-20, 20}, {1, 0}),
            {0.88f, 0.2f, 0.18f, 1})
      .cancel = true;
  s.dialog = &dialog;
  return true;
}

// --- dialog ---------------------------------------------------------------------------------------

void ConsentDialog::Accept() {
  finish("accepted");
}
void ConsentDialog::Decline() {
  finish("declined");
}
void ConsentDialog::Close() {
  finish(nullptr);
}

// A null answer means closed without a choice: nothing is recorded and the status stays.
void ConsentDialog::finish(const char* answer) {
  if (!sdk_ || sdkLife_.expired()) return;
  if (answer) sdk_->recordAnswer(answer);
  // Released before the callback runs, so that the callback may show another form without error 6.
  // It must also come before sdk_ is cleared, which makes a second press do nothing.
  sdk_->state_->dialog = nullptr;
  sdk_ = nullptr;
  world().destroy(gameObject());
  auto done = std::move(onDismissed_);
  onDismissed_ = nullptr;
  if (done) done(nullptr);
}

}  // namespace rumble
