// Lifecycle order, deferred destruction, the first-instance rule, scene loads, searches and templates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "platform/engine_local.h"
#include "platform/single_instance.h"
#include "tests/platform/journal.h"

namespace ps {
namespace {

using ::testing::ElementsAre;
using testing::Journal;
using testing::Probe;

// Records the hooks of probe components in a journal and compares the exact sequence after each
// action, so a hook that comes too early, too late or twice fails the test. Objects are built
// either in a scene's setup, which wakes them once it has finished, or straight on the engine,
// which wakes them at once. Step then runs one frame: starts, updates, late updates, and at its
// end the pending removals and scene loads. Journal::Take empties the list, so each check sees
// only what happened since the one before.
TEST(Lifecycle, SceneObjectsWakeAfterSetupThenStartBeforeFirstUpdate) {
  Journal j;  // outlives the engine, whose teardown still writes
  HeadlessEngine engine;
  engine.AddScene("Screen", [&](Scene& scene) {
    GameObject& a = scene.CreateObject("A");
    a.AddComponent<Probe>(j, "a").value = 7;  // set after AddComponent, seen by Awake
    // A disabled component on an active object still gets Awake, but neither OnEnable nor Start
    // until it is enabled.
    a.AddComponent<Probe>(j, "b").SetEnabled(false);
    GameObject& hidden = a.CreateChild("Hidden");
    // Hidden before its component is added, so that component doesn't even get Awake until the
    // object is first shown.
    hidden.SetActive(false);
    hidden.AddComponent<Probe>(j, "c");
    j.Add("setup done");
  });
  engine.LoadScene("Screen");
  engine.Step();
  EXPECT_THAT(j.Take(),
              ElementsAre("setup done", "a.Awake(7)", "a.OnEnable", "b.Awake", "a.Start", "a.Update", "a.LateUpdate"));

  // Enabling between frames calls OnEnable at once; Start waits for the next update step.
  GameObject* hidden = engine.Find("Hidden", true);
  ASSERT_NE(hidden, nullptr);
  hidden->SetActive(true);
  // Components are listed in the order they were added, so index 1 is "b".
  hidden->parent()->GetComponents<Probe>()[1]->SetEnabled(true);
  EXPECT_THAT(j.Take(), ElementsAre("c.Awake", "c.OnEnable", "b.OnEnable"));
  engine.Step();
  // Starts follow the order of the tree, not of enabling: "b" comes first although "c" was enabled
  // before it. The three updates finish before the first late update.
  EXPECT_THAT(j.Take(), ElementsAre("b.Start", "c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
                                    "b.LateUpdate", "c.LateUpdate"));

  // Hiding disables at once; showing again enables without a second Awake or Start.
  hidden->SetActive(false);
  hidden->SetActive(true);
  EXPECT_THAT(j.Take(), ElementsAre("c.OnDisable", "c.OnEnable"));

  // Destroy disables at once and removes at the end of the frame.
  GameObject& a = *engine.Find("A");
  hidden->Destroy();
  EXPECT_EQ(a.childCount(), 0);  // marked children no longer count
  EXPECT_THAT(j.Take(), ElementsAre("c.OnDisable"));
  // Only "a" and "b" are disabled here; "c" had its OnDisable when its own object was destroyed
  // and must not get a second one.
  a.Destroy();
  EXPECT_THAT(j.Take(), ElementsAre("a.OnDisable", "b.OnDisable"));
  // A marked object can't be found even when inactive ones are included, although its OnDestroy
  // hasn't run yet.
  EXPECT_EQ(engine.Find("A", true), nullptr);
  engine.Step();
  EXPECT_THAT(j.Take(), ElementsAre("a.OnDestroy", "b.OnDestroy", "c.OnDestroy"));
  EXPECT_TRUE(engine.activeScene().rootObjects().empty());
}

TEST(Lifecycle, ObjectShownDuringUpdateStartsInTheNextFrame) {
  Journal j;  // outlives the engine, whose teardown still writes
  HeadlessEngine engine;
  GameObject& late = engine.CreateObject("Late");
  late.SetActive(false);
  late.AddComponent<Probe>(j, "late");
  // The driver comes after "late" in the scene. Showing "late" from the driver's Update wakes it
  // at once, but this frame's starts are already over, so Start and the first Update come one step
  // later.
  auto& driver = engine.CreateObject("Driver").AddComponent<Probe>(j, "driver");
  driver.logTicks = false;
  driver.onUpdate = [&] {
    if (!late.activeSelf()) late.SetActive(true);
  };
  // Throws away the driver's own Awake and OnEnable, which ran as soon as it was added.
  j.Take();
  engine.Step();
  EXPECT_THAT(j.Take(), ElementsAre("driver.Start", "late.Awake", "late.OnEnable"));
  engine.Step();
  EXPECT_THAT(j.Take(), ElementsAre("late.Start", "late.Update", "late.LateUpdate"));
}

TEST(Lifecycle, ComponentAddedAtRuntimeWakesAtOnceAndObjectNeverShownNeverWakes) {
  Journal j;  // outlives the engine, whose teardown still writes
  HeadlessEngine engine;
  engine.CreateObject("Live").AddComponent<Probe>(j, "live");
  GameObject& off = engine.CreateObject("Off");
  // Must come before AddComponent, because on an active object outside a scene's setup the
  // component would wake right there.
  off.SetActive(false);
  off.AddComponent<Probe>(j, "off");
  EXPECT_THAT(j.Take(), ElementsAre("live.Awake", "live.OnEnable"));
  off.Destroy();
  engine.Step();
  // The hidden one never woke, so it gets no OnDestroy either.
  EXPECT_THAT(j.Take(), ElementsAre("live.Start", "live.Update", "live.LateUpdate"));
}

TEST(Lifecycle, EngineTeardownDisablesAndDestroysEverything) {
  Journal j;
  {
    HeadlessEngine engine;
    GameObject& keep = engine.CreateObject("Keep");
    keep.AddComponent<Probe>(j, "keep");
    engine.DontDestroyOnLoad(keep);
    engine.CreateObject("Plain").AddComponent<Probe>(j, "plain");
    j.Take();
  }
  // The hooks run in two passes: both components are disabled before either is destroyed. In each
  // pass the active scene goes before the survivors, so "plain" leads although "keep" was created
  // first.
  EXPECT_THAT(j.Take(), ElementsAre("plain.OnDisable", "keep.OnDisable", "plain.OnDestroy", "keep.OnDestroy"));
}

// A long-lived component under the first-instance rule.
class Keeper : public Component {
 public:
  // One static object serves all engines, but it holds no single Keeper: the instance is looked up
  // with of(engine).
  static const EngineInstance<Keeper> Instance;
  explicit Keeper(Journal& journal) : journal_(journal) {}

 protected:
  void Awake() override {
    // The first Keeper in an engine wins the claim. For a later one the claim fails and also marks
    // the copy for destruction, so returning is enough, and no OnEnable or Start follows.
    if (!ClaimInstance(Instance, *this)) {
      journal_.Add("copy destroyed");
      return;
    }
    journal_.Add("instance claimed");
  }
  void OnEnable() override { journal_.Add("Keeper.OnEnable"); }
  void Start() override { journal_.Add("Keeper.Start"); }

 private:
  Journal& journal_;
};
// The class only declares the static member; this line gives it storage.
const EngineInstance<Keeper> Keeper::Instance;

TEST(FirstInstance, SurvivesLoadsAndLaterCopiesDestroyThemselves) {
  Journal j;
  {
    HeadlessEngine engine;
    engine.AddScene("Menu", [&](Scene& scene) {
      scene.CreateObject("Keeper").AddComponent<Keeper>(j);
      scene.CreateObject("MenuOnly");
    });
    engine.AddScene("Game", [&](Scene& scene) { scene.CreateObject("GameOnly"); });

    engine.LoadScene("Menu");
    engine.Step();
    Keeper* first = Keeper::Instance.of(engine);
    ASSERT_NE(first, nullptr);
    // Claiming moves a root object out of its scene to the survivors, which is why loading "Game"
    // doesn't remove it.
    EXPECT_EQ(&first->gameObject().scene(), &engine.survivors());
    EXPECT_THAT(j.Take(), ElementsAre("instance claimed", "Keeper.OnEnable", "Keeper.Start"));

    for (const char* next : {"Game", "Menu"}) {
      engine.LoadScene(next);
      // The load takes effect at the end of a frame, so the second frame would show a Start or
      // other late hook from the copy.
      engine.StepFrames(2);
      EXPECT_EQ(Keeper::Instance.of(engine), first) << next;
      // Inactive objects are counted too, so a copy that was merely hidden would fail here.
      EXPECT_EQ(engine.FindObjectsOfType<Keeper>(true).size(), 1U) << next;
      // Makes sure that the scene really changed; otherwise the surviving instance would prove
      // nothing.
      EXPECT_NE(engine.Find(std::string(next) + "Only"), nullptr);
    }
    // The copy brought back by the second menu load ran no further start-up.
    EXPECT_THAT(j.Take(), ElementsAre("copy destroyed"));
  }
}

// Here the Keeper's object is a child. It can still claim the instance, but only root objects move
// to the survivors, so it goes away with its scene and the instance becomes null.
TEST(FirstInstance, ObjectInsideAnotherStaysWithItsScene) {
  Journal j;  // outlives the engine, whose teardown still writes
  HeadlessEngine engine;
  engine.AddScene("Menu",
                  [&](Scene& scene) { scene.CreateObject("Holder").CreateChild("Keeper").AddComponent<Keeper>(j); });
  engine.AddScene("Game", {});
  engine.LoadScene("Menu");
  engine.Step();
  ASSERT_NE(Keeper::Instance.of(engine), nullptr);
  engine.LoadScene("Game");
  engine.Step();
  EXPECT_EQ(Keeper::Instance.of(engine), nullptr);
}

TEST(FirstInstance, EachEngineKeepsItsOwn) {
  Journal j;
  HeadlessEngine one;
  HeadlessEngine two;
  Keeper& first = one.CreateObject("Keeper").AddComponent<Keeper>(j);
  Keeper& second = two.CreateObject("Keeper").AddComponent<Keeper>(j);
  EXPECT_THAT(j.Take(), ElementsAre("instance claimed", "Keeper.OnEnable", "instance claimed", "Keeper.OnEnable"));
  EXPECT_EQ(Keeper::Instance.of(one), &first);
  EXPECT_EQ(Keeper::Instance.of(two), &second);
  Keeper* seen = nullptr;
  // Asks for the instance from inside a component and passes the answer out through a pointer,
  // because the lookup depends on the engine that runs the component.
  struct Reader : Component {
    Keeper** seen = nullptr;
    void Update() override { *seen = Keeper::Instance.of(engine()); }
  };
  two.CreateObject("Reader").AddComponent<Reader>().seen = &seen;
  two.Step();
  EXPECT_EQ(seen, &second) << "a component reads its own engine's instance";
  // Removing one engine's instance leaves the other's.
  first.gameObject().Destroy();
  // Destroy only marks the object; this step completes the removal before the instance is read
  // again.
  one.Step();
  EXPECT_EQ(Keeper::Instance.of(one), nullptr);
  EXPECT_EQ(Keeper::Instance.of(two), &second);
}

TEST(Scenes, LoadsApplyAtTheEndOfTheFrameAndNotify) {
  Journal j;  // outlives the engine, whose teardown still writes
  HeadlessEngine engine;
  // AddScene numbers the scenes from 0 in the order they are added. The load of index 1 below can
  // be written before that scene exists, since it only runs during Step.
  const int first = engine.AddScene("Boot", [&](Scene& scene) {
    auto& p = scene.CreateObject("Boot").AddComponent<Probe>(j, "boot");
    p.logTicks = false;
    p.onUpdate = [&engine] { engine.LoadScene(1); };
  });
  const int second =
      engine.AddScene("MainMenu", [&](Scene& scene) { scene.CreateObject("Menu").AddComponent<Probe>(j, "menu"); });
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  engine.sceneLoaded().AddListener([&](Scene& scene) { j.Add("loaded " + scene.name()); });

  EXPECT_TRUE(engine.LoadScene(0));
  engine.Step();
  // One step covers both scenes: "Boot" starts and asks for the next load in its Update, and at
  // the end of the frame it is torn down before the menu wakes. The listener hears of a scene
  // after its objects are awake but before they start, and the menu's Start is left for the next
  // step.
  EXPECT_THAT(j.Take(), ElementsAre("boot.Awake", "boot.OnEnable", "loaded Boot", "boot.Start", "boot.OnDisable",
                                    "boot.OnDestroy", "menu.Awake", "menu.OnEnable", "loaded MainMenu"));
  EXPECT_EQ(engine.activeScene().name(), "MainMenu");
  EXPECT_EQ(engine.activeScene().buildIndex(), 1);

  ScopedLogCapture log;
  // A load by an unknown name or index returns false and logs one line.
  EXPECT_FALSE(engine.LoadScene("Nowhere"));
  EXPECT_FALSE(engine.LoadScene(5));
  EXPECT_EQ(log.lines().size(), 2U);
}

TEST(Objects, FindsByNameAndComponentsBelowIncludingInactiveOnRequest) {
  Journal j;  // outlives the engine, whose teardown still writes
  HeadlessEngine engine;
  GameObject& root = engine.CreateObject("Menu");
  GameObject& panel = root.CreateChild("Panel");
  GameObject& button = panel.CreateChild("Button");
  panel.SetActive(false);
  auto& p1 = root.AddComponent<Probe>(j, "p1");
  auto& p2 = button.AddComponent<Probe>(j, "p2");

  // The button itself is switched on, but its panel isn't, and that is enough to hide it from a
  // plain search.
  EXPECT_EQ(engine.Find("Button"), nullptr);
  EXPECT_EQ(engine.Find("Button", true), &button);
  EXPECT_EQ(root.FindChild("Panel/Button"), &button);  // paths find inactive children
  EXPECT_EQ(root.FindChild("Button"), nullptr);        // only direct children by plain name
  EXPECT_EQ(root.FindInChildren("Button"), &button);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), &p1);
  EXPECT_THAT(root.GetComponentsInChildren<Probe>(), ElementsAre(&p1));
  EXPECT_THAT(root.GetComponentsInChildren<Probe>(true), ElementsAre(&p1, &p2));
  // The search upwards begins with the object itself, so it finds "p2" rather than "p1", even
  // though the button is inactive.
  EXPECT_EQ(button.GetComponentInParent<Probe>(), &p2);
  EXPECT_EQ(engine.FindObjectOfType<Probe>(true), &p1);

  button.SetTag("Hot");
  // The panel is shown first, so the search by tag meets an active button.
  panel.SetActive(true);
  EXPECT_THAT(engine.FindObjectsWithTag("Hot"), ElementsAre(&button));
}

TEST(Objects, TransformsComposeDownTheTree) {
  HeadlessEngine engine;
  GameObject& parent = engine.CreateObject("Parent");
  parent.transform().localPosition = {2, 3, 0};
  parent.transform().localRotation = 90;
  parent.transform().localScale = {2, 2, 1};
  GameObject& child = parent.CreateChild("Child");
  child.transform().localPosition = {1, 0, 0};
  // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and then moved by (2,
  // 3), which gives (2, 5).
  const Vector3 world = child.transform().position();
  EXPECT_NEAR(world.x, 2.0F, 1e-5F);
  EXPECT_NEAR(world.y, 5.0F, 1e-5F);
  const Vector3 back = parent.transform().InverseTransformPoint(world);
  EXPECT_NEAR(back.x, 1.0F, 1e-5F);
  EXPECT_NEAR(back.y, 0.0F, 1e-5F);

  GameObject& other = engine.CreateObject("Other");
  // With true the child keeps its place in the world. "Other" is untransformed, so the local
  // values take over the world ones: position (2, 5), rotation 90, scale 2.
  child.SetParent(&other, true);
  EXPECT_NEAR(child.transform().localPosition.y, 5.0F, 1e-5F);
  EXPECT_NEAR(child.transform().rotation(), 90.0F, 1e-5F);
  EXPECT_EQ(child.transform().lossyScale(), (Vector3{2, 2, 1}));
  child.SetParent(&parent);  // keeps the local values
  EXPECT_NEAR(child.transform().localPosition.y, 5.0F, 1e-5F);

  ScopedLogCapture log;
  // The child was just put back under this parent, so the request would make the parent its own
  // descendant. It changes nothing and logs one line.
  parent.SetParent(&child);  // a loop is refused
  EXPECT_EQ(parent.parent(), nullptr);
  EXPECT_EQ(log.lines().size(), 1U);
}

TEST(Templates, EachInstanceIsBuiltByTheRecipeAndWokenAfterIt) {
  Journal j;  // outlives the engine, whose teardown still writes
  HeadlessEngine engine;
  int built = 0;
  // The template carries its own copy of tint, but reaches the journal and the counter by
  // reference, so both must outlive it.
  const ObjectTemplate marker("Marker", [&j, &built, tint = 5](GameObject& root) {
    ++built;
    // The new object wakes only after the whole recipe has run, so Awake already sees the 5.
    root.AddComponent<Probe>(j, "marker").value = tint;
    root.CreateChild("Label");
    j.Add("recipe ran");
  });
  GameObject& holder = engine.CreateObject("Points");
  for (int i = 0; i < 3; ++i) {
    // The position is set relative to the holder, and the object is awake by the time Instantiate
    // returns.
    GameObject& m = engine.Instantiate(marker, {.parent = &holder, .position = Vector3{float(i), 1, 0}});
    EXPECT_EQ(m.name(), "Marker");
    EXPECT_NE(m.FindChild("Label"), nullptr);
    EXPECT_EQ(m.transform().localPosition, (Vector3{float(i), 1, 0}));
  }
  EXPECT_EQ(built, 3);
  EXPECT_EQ(holder.childCount(), 3);
  EXPECT_THAT(j.Take(), ElementsAre("recipe ran", "marker.Awake(5)", "marker.OnEnable", "recipe ran", "marker.Awake(5)",
                                    "marker.OnEnable", "recipe ran", "marker.Awake(5)", "marker.OnEnable"));
}

}  // namespace
}  // namespace ps
