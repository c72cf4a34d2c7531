/*
 * Keeps the library's settings in one global record; each call of InitGoodiesLibrary replaces all
 * its fields.
 */
#include "platform/utility/TGoodiesLibrary.h"

TGoodiesLibrary GoodiesLibrary;

void InitGoodiesLibrary(const std::string& helpFile, TModule* appModule, TModule* resourceModule) {
  GoodiesLibrary = {true, helpFile, appModule, resourceModule};
}
