// The customer-service addresses with their fallback, and the saved picture's name.
#include <gtest/gtest.h>

#include "social/ContactCustomer.h"

namespace quorin {
namespace {

TEST(ContactCustomerTest, AddressesAndTheirFallback) {
  ContactCustomerManager m;
  m.ParseData(nlohmann::json::parse(R"({"serBikeImg":"b","serSpinImg":"s","serBoatImg":"r"})"));
  EXPECT_EQ(m.PictureFor(ConnectMode::Bicycle), "b");
  EXPECT_EQ(m.PictureFor(ConnectMode::SpinningBike), "s");
  EXPECT_EQ(m.PictureFor(ConnectMode::Rower), "r");
  // The rower's picture stops the reading: bicycle and spinning bike fall back, the rower's
  // earlier address stays.
  m.ParseData(nlohmann::json::parse(R"({"serBikeImg":"b2","serSpinImg":"s2"})"));
  EXPECT_EQ(m.serBikeImg, ContactCustomerManager::DefaultPicture());
  EXPECT_EQ(m.serSpinImg, ContactCustomerManager::DefaultPicture());
  EXPECT_EQ(m.serRowerImg, "r");
  m.ParseData(nlohmann::json());
  EXPECT_EQ(m.serBikeImg, ContactCustomerManager::DefaultPicture());
}

TEST(ContactCustomerTest, SavedPictureNamesUseTheDayOfTheYear) {
  EXPECT_EQ(SavedPictureName(2026, 2, 40, 10, 5, 3), "202624010" "53.png");
  EXPECT_EQ(SavedPictureName(2026, 12, 365, 0, 0, 0), "202612365000.png");
}

}  // namespace
}  // namespace quorin
