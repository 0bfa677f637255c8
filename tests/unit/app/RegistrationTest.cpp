// The registration's event and what follows the service's acceptance.
#include <gtest/gtest.h>

#include "app/Registration.h"
#include "events/Events.h"

namespace orv {
namespace {

TEST(RegistrationTest, TheEventCarriesTheUserAndTheWindowAndTheNetworkChoiceIsStored) {
  Settings settings;
  const std::unique_ptr<IEvent> event = StartRegistration(settings, "bob_123", "pass#word", 1, 9);
  // Casting to a reference throws std::bad_cast when the event is of another type, so the test
  // fails here before it reads any field.
  const auto& registration = dynamic_cast<const EventRegister&>(*event);
  EXPECT_EQ(registration.userName, "bob_123");
  EXPECT_EQ(registration.password, "pass#word");
  EXPECT_EQ(registration.GetWindow(), 9);
  // The choice is stored by StartRegistration itself: nothing has handled the event yet, and the
  // connect type is already 1.
  EXPECT_EQ(settings.Lock()->system.connectType, 1);
  // Without a choice the stored one stays.
  StartRegistration(settings, "bob_123", "pass#word", std::nullopt, 0);
  EXPECT_EQ(settings.Lock()->system.connectType, 1);
}

TEST(RegistrationTest, AnAcceptedRegistrationClearsTheFirstLoginAndFetchesTheSyncSettings) {
  Settings settings;
  // Set to true beforehand, so that the last check can pass only if FinishRegistration cleared the
  // flag.
  settings.Lock()->system.firstLogin = true;
  const std::unique_ptr<IEvent> event = FinishRegistration(settings, 5);
  const auto& fetch = dynamic_cast<const EventFetchSyncConfig&>(*event);
  EXPECT_EQ(fetch.GetWindow(), 5);
  EXPECT_FALSE(settings.Lock()->system.firstLogin);
}

}  // namespace
}  // namespace orv
