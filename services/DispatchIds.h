// The dispatch ids of the members the program calls on outside automation servers, by server.
// A server answers to these numbers whatever its members are called.
#pragma once

// External-function providers (functions/TIKCPLib4Proxy).
namespace ProviderDisp {
inline constexpr int Initialize = 1;
inline constexpr int FunctionName = 2;
inline constexpr int CPName = 3;
inline constexpr int IsFunction = 4;
inline constexpr int IsCP = 5;
inline constexpr int Label = 6;
inline constexpr int Function = 7;
inline constexpr int LabelObject = 8;
inline constexpr int CreateSetupWindow = 11;
inline constexpr int DestroySetupWindow = 12;
inline constexpr int ShowSetupWindow = 13;
inline constexpr int HideSetupWindow = 14;
inline constexpr int ActivateSetupWindow = 16;
inline constexpr int CanFinishSetup = 17;
inline constexpr int ApplySetup = 18;
inline constexpr int Calculate = 19;
inline constexpr int DefinitionText = 20;
inline constexpr int InternalName = 21;
inline constexpr int ErrorText = 22;
inline constexpr int ReleaseObjects = 23;
inline constexpr int HasSetup = 24;
inline constexpr int SetupName = 25;
inline constexpr int NeedsLabelStorage = 26;
inline constexpr int LabelStorage = 28;
inline constexpr int PrepareContents = 29;
inline constexpr int ContentsText = 30;
inline constexpr int HasObjectText = 31;
inline constexpr int SetObjectValue = 32;
inline constexpr int ObjectText = 33;
inline constexpr int HasProviderText = 34;
inline constexpr int ProviderText = 35;
inline constexpr int ProviderValue = 36;
inline constexpr int QueryObjectValue = 38;
inline constexpr int SetupNameW = 201;
inline constexpr int FunctionNameW = 202;
inline constexpr int CPNameW = 203;
inline constexpr int DefinitionTextW = 204;
inline constexpr int InternalNameW = 205;
inline constexpr int LabelStorageW = 206;
inline constexpr int ContentsTextW = 207;
inline constexpr int ObjectTextW = 208;
inline constexpr int ProviderTextW = 209;
}  // namespace ProviderDisp

// The stock-management server (services/TIStockManagerProxy).
namespace StockManagerDisp {
inline constexpr int OpenManager = 2;
inline constexpr int StockTypes = 3;
inline constexpr int StockNames = 4;
inline constexpr int Initialize = 5;
inline constexpr int CheckStockLevel = 7;
inline constexpr int ShowStockWarning = 8;
inline constexpr int StockDefinition = 201;
inline constexpr int ErrorText = 203;
}  // namespace StockManagerDisp

// The error-report server and its silent companion (services/ErrorReport).
namespace ErrorHandlerDisp {
inline constexpr int Initialize = 201;
inline constexpr int Report = 203;
inline constexpr int Reset = 204;
inline constexpr int AddDetail = 205;
inline constexpr int SetMode = 206;
}  // namespace ErrorHandlerDisp

namespace SilentErrorDisp {
inline constexpr int ErrorId = 201;
inline constexpr int Message = 206;
inline constexpr int DetailedMessage = 207;
}  // namespace SilentErrorDisp

// The desktop utilities server (services/ReferencedFiles).
namespace UtilitiesDisp {
inline constexpr int CreateShortcut = 1;
}  // namespace UtilitiesDisp
