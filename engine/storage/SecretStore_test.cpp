#include "engine/storage/SecretStore.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "testing/KeyringDaemon.h"
#include "testing/PrivateBus.h"
#include "testing/TempDataDir.h"

namespace quorin::engine {
namespace {

using Result = SecretStore::Result;

// Against gnome-keyring on a bus of the test's own: secrets of each kind and each data folder
// are kept apart, replaced, read back byte for byte and removed.
TEST(SecretStoreTest, TheKeyringKeepsEachKindOfEachDataFolder) {
  testing::PrivateBus bus;
  testing::KeyringDaemon keyring;
  std::string why;
  ASSERT_TRUE(bus.Start(&why)) << why;
  ASSERT_TRUE(keyring.Start(bus.Address(), &why)) << why;
  testing::TempDataDir first;
  std::string out = "untouched";
  EXPECT_EQ(SecretStore::Lookup("password", out), Result::NotFound);
  EXPECT_EQ(out, "untouched");
  const std::string odd("pa55\0wörd!", 11);
  EXPECT_EQ(SecretStore::Store("password", "first"), Result::Ok);
  EXPECT_EQ(SecretStore::Store("password", odd), Result::Ok);
  EXPECT_EQ(SecretStore::Store("username", "rider@example.test"), Result::Ok);
  EXPECT_EQ(SecretStore::Lookup("password", out), Result::Ok);
  EXPECT_EQ(out, odd);
  EXPECT_EQ(SecretStore::Lookup("username", out), Result::Ok);
  EXPECT_EQ(out, "rider@example.test");
  {
    testing::TempDataDir other;  // another data folder: another rider's secrets
    EXPECT_EQ(SecretStore::Lookup("password", out), Result::NotFound);
  }
  EXPECT_EQ(SecretStore::Clear("password"), Result::Ok);
  EXPECT_EQ(SecretStore::Clear("password"), Result::Ok);
  EXPECT_EQ(SecretStore::Lookup("password", out), Result::NotFound);
  EXPECT_EQ(SecretStore::Lookup("username", out), Result::Ok);
  EXPECT_TRUE(SecretStore::LastError().empty());
}

// No keyring on the bus, no bus at the address, or no session bus at all: every call says so
// and nothing is taken for stored.
TEST(SecretStoreTest, WithoutAKeyringNothingIsStored) {
  testing::PrivateBus bus;
  std::string why;
  ASSERT_TRUE(bus.Start(&why)) << why;
  testing::TempDataDir data;
  for (const std::string& address : {bus.Address(), std::string("unix:path=/nonexistent/bus"), std::string()}) {
    SCOPED_TRACE(address.empty() ? "the test's session bus (none)" : address);
    if (address.empty()) AppConfig::Unset("secrets_bus_address");
    else AppConfig::Set("secrets_bus_address", address);
    std::string out = "untouched";
    EXPECT_FALSE(SecretStore::Available());
    EXPECT_EQ(SecretStore::Store("password", "secret"), Result::NoKeyring);
    EXPECT_EQ(SecretStore::Lookup("password", out), Result::NoKeyring);
    EXPECT_EQ(SecretStore::Clear("password"), Result::NoKeyring);
    EXPECT_EQ(out, "untouched");
    EXPECT_FALSE(SecretStore::LastError().empty());
  }
  AppConfig::Unset("secrets_bus_address");
  SecretStore::Close();
}

}  // namespace
}  // namespace quorin::engine
