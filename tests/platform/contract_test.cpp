// Broken contracts stop the program in the builds that check them, and cost nothing where they are compiled out.
#include "base/contract.h"

#include <gtest/gtest.h>

#include "backends/headless/headless_engine.h"
#include "platform/service_registry.h"

namespace ps {
namespace {

// Reaches its engine too early: the object is attached only after construction.
class EagerComponent : public Component {
 public:
  EagerComponent() { static_cast<void>(engine()); }
};

TEST(Contract, TheConditionRunsOnlyWhereContractsAreChecked) {
  int evaluations = 0;
  PS_ASSERT(++evaluations == 1, "one evaluation");
  EXPECT_EQ(evaluations, PS_CONTRACTS ? 1 : 0);
}

TEST(ContractDeathTest, ABrokenContractNamesWhereAndWhatThenAborts) {
  if (!PS_CONTRACTS) GTEST_SKIP() << "contracts are compiled out in this build";
  const int seats = 3;
  EXPECT_DEATH(PS_ASSERT(seats == 2, "two seats"),
               "contract_test\\.cpp:[0-9]+: contract broken: seats == 2 \\(expected two seats\\)");
  ServiceRegistry registry;
  EXPECT_DEATH(registry.Own(std::unique_ptr<int>()), "expected a service to own");
  HeadlessEngine engine;
  GameObject& object = engine.CreateObject("eager");
  EXPECT_DEATH(object.AddComponent<EagerComponent>(), "expected a component attached to its object");
}

}  // namespace
}  // namespace ps
