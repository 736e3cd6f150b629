// The real services installed together: the ads kit serves only once the consent SDK allows it.
#include "engine/kits/install.h"

#include <gtest/gtest.h>

#include "engine/kits/app_services.h"
#include "engine/kits/consent_sdk.h"
#include "engine/net/test_support.h"
#include "platform/world.h"

namespace rumble {
namespace {

TEST(InstallServices, AdsWaitForConsentObtainedOrNotRequired) {
  Services::reset();
  {
    // The inner scope sets the world's lifetime: the installed services hold a pointer to it, so
    // they are reset before the closing brace destroys it.
    World world;
    world.registerScene("Menu", [](World&) {});
    world.loadSceneNow("Menu");
    ServiceOptions o;
    o.world = &world;
    o.dataDir = nettest::makeTempDir();
    o.packageIdentifier = "com.example.rumble";
    o.adIdentifiers = [] { return AdNetworkIds{"b-ban", "b-int", "b-rew", "", "", "", ""}; };
    installServices(o);
    EXPECT_EQ(Services::app().packageIdentifier(), "com.example.rumble");
    // The casts check which implementations were installed and reach members the interfaces may
    // lack, such as the consent dialog.
    auto* kit = dynamic_cast<HouseAdsKit*>(&Services::ads());
    auto* consent = dynamic_cast<LocalConsentSdk*>(&Services::consent());
    ASSERT_TRUE(kit && consent);
    ASSERT_TRUE(dynamic_cast<DesktopAppServices*>(&Services::app()));

    int fetched = 0;
    Services::remoteConfig().addFetchCompleted([&](const RemoteConfig::Response& r) {
      EXPECT_FALSE(r.ok);  // offline
      ++fetched;
    });
    Services::remoteConfig().fetch();
    // The fetch callback arrives by way of a frame, so the count is checked after one has run.
    world.frame(1.0 / 60);
    EXPECT_EQ(fetched, 1);

    // A missing overlay counts as no banner, so this can be asked before the kit has built
    // anything.
    auto bannerUp = [&] {
      GameObject* o = world.find(HouseAdsKit::kOverlayName);
      return o && o->findChild("Banner")->activeSelf();
    };
    kit->initialize();
    // The banner is requested just this once; the later steps change consent and run frames.
    kit->showBanner(AdsKit::BannerPosition::Top, AdsKit::BannerFormat::Standard);
    EXPECT_FALSE(bannerUp()) << "consent still undetermined";

    ConsentSdk::RequestParameters p;
    p.debugSettings.geography = ConsentSdk::DebugGeography::EEA;
    // The listed id must match the SDK's own. Otherwise the debug EEA would be ignored and a
    // NotRequired status would let the ads through before an answer.
    p.debugSettings.testDeviceHashedIds = {"TEST-DEVICE-HASHED-ID"};
    consent->requestConsentInfoUpdate(p, [](const ConsentSdk::Error*) {});
    world.frame(1.0 / 60);
    EXPECT_FALSE(bannerUp()) << "required and not yet answered";

    std::shared_ptr<ConsentSdk::Form> form;
    consent->loadConsentForm(
        [&](std::shared_ptr<ConsentSdk::Form> f, const ConsentSdk::Error*) { form = f; });
    // Delivers the form; until this frame has run, the local is still null.
    world.frame(1.0 / 60);
    ASSERT_TRUE(form);
    form->show([](const ConsentSdk::Error*) {});
    consent->dialog()->Accept();
    // Gives the kit a frame to notice the new status and put up the pending banner.
    world.frame(1.0 / 60);
    EXPECT_TRUE(bannerUp()) << "the banner asked for before consent goes up once it is given";
    Services::reset();  // the services go before their world
  }
  Services::reset();
}

}  // namespace
}  // namespace rumble
