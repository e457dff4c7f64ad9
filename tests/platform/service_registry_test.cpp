// Services by type: a kind the engine has never heard of joins through its parameters and is found again.
#include "platform/service_registry.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/random.h"
#include "platform/engine.h"
#include "platform/settings.h"

namespace ps {
namespace {

struct RoomLike {
  int rooms = 0;
};
struct OtherKind {
  int value = 0;
};

TEST(ServiceRegistryTest, FindsEachServiceByItsTypeOnly) {
  ServiceRegistry registry;
  RoomLike room{3};
  EXPECT_EQ(registry.Find<RoomLike>(), nullptr);
  registry.Set(&room);
  EXPECT_EQ(registry.Find<RoomLike>(), &room);
  EXPECT_EQ(registry.Find<OtherKind>(), nullptr) << "another type is another entry";

  OtherKind& owned = registry.Own(std::make_unique<OtherKind>(OtherKind{7}));
  EXPECT_EQ(registry.Find<OtherKind>(), &owned);
  EXPECT_EQ(&registry.FindOrMake<OtherKind>(), &owned) << "made only when missing";

  registry.Set<RoomLike>(nullptr);
  EXPECT_EQ(registry.Find<RoomLike>(), nullptr);
  EXPECT_EQ(registry.FindOrMake<RoomLike>().rooms, 0) << "a fresh default one";
}

TEST(ServiceRegistryTest, AnEngineCarriesServicesItDoesNotKnow) {
  RoomLike room{2};
  EngineParams params;
  params.services.Set(&room);
  Engine engine(std::move(params));
  EXPECT_EQ(engine.services().Find<RoomLike>(), &room);
  // The core services it does know are made when the backend brings none.
  EXPECT_EQ(engine.services().Find<StoredSettings>(), &engine.settings());
  EXPECT_EQ(engine.settings().GetInt("missing", 5), 5);

  auto fixed = std::make_unique<FixedRandom>(0.25F);
  RandomSource* expected = fixed.get();
  engine.SetRandom(std::move(fixed));
  EXPECT_EQ(&engine.random(), expected);
  EXPECT_FLOAT_EQ(engine.random().Range(0.0F, 1.0F), 0.25F);
}

}  // namespace
}  // namespace ps
