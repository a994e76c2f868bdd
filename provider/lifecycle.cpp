// Start-up and clean-up of the provider: the plugin table, the helper
// library's function table and the global definition table.
#include "halvet/definitions.h"
#include "halvet/plugins.h"
#include "halvet/provider.h"
#include "provider/globals.h"
#include "definitions/plugin_table.h"
#include "support/c_boundary.h"

namespace halvet::frame {
namespace {

int Cache() {
  // Both results are ignored: a failed plugin load leaves no table, and the
  // next request that needs one or the next factory call tries again.
  plugins::LoadTable(&g_Plugins, CurrentBroker());
  PublishFunctionTable();
  return 0;
}

// Both releases do nothing when there is nothing to release.
CMPIStatus CleanUpInstanceInterface() {
  plugins::UnloadTable(&g_Plugins);
  return {CMPI_RC_OK, nullptr};
}

CMPIStatus CleanUpAssociationInterface() {
  freeGlobalStructure(&g_Association);
  return CleanUpInstanceInterface();
}

}  // namespace
}  // namespace halvet::frame

extern "C" HALVET_EXPORT int CacheINI(void) noexcept {
  return halvet::AtCBoundary(-1, [&] { return halvet::frame::Cache(); });
}

extern "C" HALVET_EXPORT CMPIStatus Halvet_AssociationProviderCleanup(
    CMPIInstanceMI* /*mi*/, const CMPIContext* /*ctx*/, CMPIBoolean /*terminating*/) noexcept {
  return halvet::StatusAtCBoundary(halvet::frame::CurrentBroker(),
                                   [&] { return halvet::frame::CleanUpInstanceInterface(); });
}

extern "C" HALVET_EXPORT CMPIStatus Halvet_AssociationProviderAssociationCleanup(
    CMPIAssociationMI* /*mi*/, const CMPIContext* /*ctx*/, CMPIBoolean /*terminating*/) noexcept {
  return halvet::StatusAtCBoundary(halvet::frame::CurrentBroker(),
                                   [&] { return halvet::frame::CleanUpAssociationInterface(); });
}

extern "C" HALVET_EXPORT int LoadPlugins(PluginEntry** table) noexcept {
  return halvet::AtCBoundary(
      -1, [&] { return halvet::plugins::LoadTable(table, halvet::frame::CurrentBroker()); });
}

extern "C" HALVET_EXPORT int UnloadPlugins(PluginEntry** table) noexcept {
  return halvet::AtCBoundary(-1, [&] { return halvet::plugins::UnloadTable(table); });
}
