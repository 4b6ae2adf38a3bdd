/*
 * Runs RunProgram end to end against a simulated user environment, settings store and
 * single-instance registry, with the main window replaced by a callback that counts or flags its
 * run. SetUp writes a config.xml that names the product "Clavio Test" and points the program file
 * and data home at temporary folders. All instances in one test share a single registry, so a
 * second instance built from it sees the first while that object is still alive. TearDown clears
 * the settings store and restores the product name "Clavio", because both are process-wide and
 * these runs change them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/ProductName.h"
#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "app/Startup.h"
#include "app/StoredSettings.h"
#include "platform/sim/SimSettingsStore.h"
#include "platform/sim/SimSingleInstance.h"
#include "platform/sim/SimUserEnvironment.h"
#include "support/TempDir.h"

namespace {

// False both for a missing path and for a path that names a regular file.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    m_program.Write("config.xml", "<config><software name=\"Clavio Test\"/></config>");
    m_environment.programFile = m_program.File("Clavio");
    m_environment.dataHome = m_home.Path();
    m_environment.uiLanguage = 1033;
  }
  void TearDown() override {
    SetSettingsStore(nullptr);
    SetProductName("Clavio");
  }

  TempDir m_program, m_home;
  platform::sim::SimUserEnvironment m_environment;
  platform::sim::SimSettingsStore m_settings;
  // One registry per test: instances made from it compete for the same names, while other tests
  // start with an empty one.
  std::shared_ptr<platform::sim::SimSingleInstance::Registry> m_registry =
      platform::sim::SimSingleInstance::NewRegistry();
};

}  // namespace

TEST_F(Startup, AFirstRunPreparesEverythingThenRunsTheMainWindow) {
  platform::sim::SimSingleInstance instance(m_registry);
  int windowRuns = 0;
  // RunProgram returns 1 after running the window callback; the later tests show that it returns 0
  // when another instance already holds the product name.
  EXPECT_EQ(RunProgram({m_environment, m_settings, instance}, [&] { ++windowRuns; }), 1);

  EXPECT_EQ(windowRuns, 1);
  EXPECT_EQ(GetProgramFolder(), m_program.Path());
  EXPECT_EQ(ProductName(), "Clavio Test");
  EXPECT_EQ(GetLanguageId(), 1033) << "this run speaks the user's language";
  EXPECT_EQ(m_settings.Value("Clavio Test", "LCID"), "1033") << "and so does the next run";
  EXPECT_EQ(GetDataFolder(), m_home.Path() + "/Clavio Test Files/");
  EXPECT_TRUE(IsFolder(GetDataFolder() + "db"));
}

TEST_F(Startup, ASecondStartBringsTheFirstToTheFrontAndEndsWithZero) {
  platform::sim::SimSingleInstance first(m_registry);
  // The first instance object stays in scope, so the registry still counts it as running when the
  // second starts.
  ASSERT_EQ(RunProgram({m_environment, m_settings, first}, [] {}), 1);
  int broughtToFront = 0;
  // The handler is set only after the first run, so the count covers only the request made by the
  // second start.
  first.SetActivateHandler([&] { ++broughtToFront; });

  platform::sim::SimSingleInstance second(m_registry);
  bool secondWindow = false;
  EXPECT_EQ(RunProgram({m_environment, m_settings, second}, [&] { secondWindow = true; }), 0);
  EXPECT_FALSE(secondWindow);
  EXPECT_EQ(broughtToFront, 1);
}

TEST_F(Startup, ASecondStartBeforeTheFirstWindowExistsShowsNothingAndStillEnds) {
  platform::sim::SimSingleInstance first(m_registry);
  ASSERT_EQ(RunProgram({m_environment, m_settings, first}, [] {}), 1);
  platform::sim::SimSingleInstance second(m_registry);
  // No handler is set on the first instance, yet the second still returns 0 and the request is
  // still counted once.
  EXPECT_EQ(RunProgram({m_environment, m_settings, second}, [] {}), 0);
  EXPECT_EQ(first.ActivationRequests(), 1);
}

TEST_F(Startup, AnotherProductNameIsAnotherInstanceWithItsOwnFolders) {
  platform::sim::SimSingleInstance first(m_registry);
  ASSERT_EQ(RunProgram({m_environment, m_settings, first}, [] {}), 1);

  // Rewriting config.xml changes the product name for the next run, and a different name gets its
  // own instance slot, so the second run returns 1 even though the first is still alive.
  m_program.Write("config.xml", "<config><software name=\"Renamed\"/></config>");
  platform::sim::SimSingleInstance second(m_registry);
  EXPECT_EQ(RunProgram({m_environment, m_settings, second}, [] {}), 1);
  EXPECT_EQ(GetDataFolder(), m_home.Path() + "/Renamed Files/");
  EXPECT_TRUE(m_settings.HasKey("Renamed"));
}

TEST_F(Startup, StartupGoesOnWhenTheDataFolderCannotBeMade) {
  // A file placed where the data home should be means the data folder cannot be created; the run
  // must still reach the window and return 1.
  m_home.Write("blocked", "a file where the data home should be");
  m_environment.dataHome = m_home.File("blocked");
  platform::sim::SimSingleInstance instance(m_registry);
  bool ran = false;
  EXPECT_EQ(RunProgram({m_environment, m_settings, instance}, [&] { ran = true; }), 1);
  EXPECT_TRUE(ran);
}
