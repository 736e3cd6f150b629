#pragma once
// Our own user-consent SDK. It decides whether consent is required (inside the European Economic Area, or as
// the debug geography says for a listed test device), offers a consent form shown as an in-game dialog, and
// keeps the player's answer in its own small file in the data folder (consent.json), apart from the saved
// progress. Either answer, accept or decline, counts as consent obtained; closing the dialog leaves the
// status as it was. Every callback runs on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/scene.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace rumble {

class LocalConsentSdk;

// The dialog on screen; "Accept", "Decline" and "Close" are its buttons (and callable by name).
class ConsentDialog : public Component {
  RUMBLE_COMPONENT(ConsentDialog)
 public:
  void Accept();
  void Decline();
  void Close();
  static void reflect(Reflect<ConsentDialog>& r) {
    r.op("Accept", &ConsentDialog::Accept)
        .op("Decline", &ConsentDialog::Decline)
        .op("Close", &ConsentDialog::Close);
  }

 private:
  friend class LocalConsentSdk;
  void finish(const char* answer);
  std::weak_ptr<void> sdkLife_;
  LocalConsentSdk* sdk_ = nullptr;
  std::function<void(const ConsentSdk::Error*)> onDismissed_;
};

class LocalConsentSdk final : public ConsentSdk {
 public:
  struct Options {
    World* world = nullptr;      // where the dialog is shown; none: showing a form fails with an error
    std::string dataDir;         // where consent.json is kept; empty: the answer lasts this run only
    std::string deviceHashedId;  // debug geography applies only when this is among the test devices
    bool inEea = false;          // where the player is, outside of debugging
    int sortOrder = 2000;        // above the ads
  };
  static constexpr const char* kFile = "consent.json";
  static constexpr const char* kDialogName = "ConsentForm";

  explicit LocalConsentSdk(Options options);
  ~LocalConsentSdk() override;

  void requestConsentInfoUpdate(const RequestParameters& params,
                                std::function<void(const Error*)> done) override;
  bool isConsentFormAvailable() const override;
  void loadConsentForm(std::function<void(std::shared_ptr<Form>, const Error*)> done) override;
  Status consentStatus() const override;

  // "accepted", "declined", or empty while the player has not answered.
  std::string answer() const;
  // Forgets the answer, as a privacy settings entry would, so the next update asks again.
  void resetAnswer();
  const RequestParameters& lastRequest() const;
  // The dialog on screen, or null.
  ConsentDialog* dialog() const;

 private:
  friend class ConsentDialog;
  class LocalForm;
  struct State;
  void recordAnswer(const std::string& answer);
  bool showForm(std::function<void(const Error*)> onDismissed, Error* error);
  std::shared_ptr<State> state_;
};

}  // namespace rumble
