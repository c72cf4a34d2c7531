// The external function: a label function whose work is done by an outside provider (see
// TIKCPLib4Proxy). It names its provider and carries a definition only the provider reads; it
// hands the provider what the call concerns and collects the provider's error text. The same
// class serves as a contents provider: the provider's text becomes the value of the variables
// the function feeds.
//
// A provider that is missing, cannot be loaded, or fails while it is asked never stops the
// program: the operation gives its answer for a missing provider and the run log names the
// failure.
#pragma once

#include <string>

#include "functions/TOperator.h"

class TObject;
class TExternalOpProvider;
class TIKCPLib4Proxy;
class TAutoDispatch;

class TExternalOperator : public TOperator {
 public:
  TExternalOperator(TLabelCore* label, int id);
  explicit TExternalOperator(const TOperator& common);

  bool Load(TIO& io, TVars& variables) override;
  bool Save(TIO& io) override;
  // 0 when done or when there is no provider; -2 when the provider reports a failure.
  int Evaluate() override;
  bool InputsReady() override { return false; }
  void SaveLinksByName() override { LinksAreSaved = true; }
  void RestoreLinksByName() override { LinksAreSaved = false; }
  int GetDescriptionText(char* buffer, int size, bool append) const override;

  // The provider operations; each answers as for a missing provider when it has none.
  bool QueryObjectValue(TLabelCore* label, TObject* object, int32_t* number);
  bool HasProviderText(TLabelCore* label, TObject* object);
  int GetProviderValue();
  bool GetObjectText(TLabelCore* label, TObject* object, std::string& text);
  bool PrepareContents(TLabelCore* label, TObject* object, TVar* variable, bool flag) override;
  bool GetProviderText(TLabelCore* label, TObject* object, std::string& text);
  bool HasObjectText(TLabelCore* label, TObject* object);
  bool GetContents(TLabelCore* label, TObject* object, TVar* variable, std::u16string& text);
  bool SetContents(TLabelCore* label, TObject* object, TVar* variable, const std::u16string& text);
  bool SetObjectValue(TLabelCore* label, TObject* object, TVar* variable, int number);

  std::string Definition;
  std::string ProviderName;
  bool bContentsProvider = false;

  // The automation faces of variables and label objects that a provider is handed, made by the
  // automation classes; without them the provider gets no face of that kind.
  using TVariableFaceMaker = std::shared_ptr<TAutoDispatch> (*)(TVar&);
  using TObjectFaceMaker = std::shared_ptr<TAutoDispatch> (*)(TObject&);
  static void SetFaceMakers(TVariableFaceMaker variables, TObjectFaceMaker objects);
  static std::shared_ptr<TAutoDispatch> VariableFace(TVar* variable);
  static std::shared_ptr<TAutoDispatch> ObjectFace(TObject* object);

 private:
  enum class Storage { None, Narrow, ByVersion };
  // The hand-over before a call: the function's face, the face of `faceLabel` and of the object
  // (when there is one) go to the provider, then the path of the provider's storage in
  // `storageLabel` when `storage` asks for it. Answers the provider's bound proxy, or null when
  // there is none (nothing is sent then).
  TIKCPLib4Proxy* HandOver(TLabelCore* faceLabel, TLabelCore* storageLabel, TObject* object, Storage storage,
                           TExternalOpProvider*& provider);
  // Runs one provider operation; a failure of the provider logs and gives `missing`.
  template <class R, class F>
  R Guarded(const char* what, R missing, F&& body);
};

// A new external function of the label under its first free ID, named "ContentsProvider <ID>",
// added to the label's functions (automation makes them so).
TExternalOperator* CreateExternalFunction(TLabelCore* label);

// The value a contents provider gives a variable it feeds (the variable's computation asks it):
// false when the function is no external function or its provider supplies nothing.
bool ExternalFunctionContents(TOperator* function, int varId, TKadroContents& out);
