/*
 * Cuts the category table down to its page count before the paged base receives it, and runs the
 * derived dialog's field transfer after the base's own.
 */
#include "platform/utility/TMultiPage.h"

#include <algorithm>

TMultiPage::TMultiPage(TWindow* parent, std::vector<TWizzardCategory> categories, int pageCount, int showCategories,
                       unsigned resId, TModule* module)
    : TPagedDialog(parent, FirstPages(std::move(categories), pageCount), resId, module), showCategories_(showCategories) {}

std::vector<TWizzardCategory> TMultiPage::FirstPages(std::vector<TWizzardCategory> categories, int pageCount) {
  // The clamp keeps resize from adding blank categories: a count of 5 for 3 categories keeps 3,
  // and a negative count gives no pages.
  const size_t n = static_cast<size_t>(std::clamp<int>(pageCount, 0, static_cast<int>(categories.size())));
  categories.resize(n);
  return categories;
}

void TMultiPage::TransferData(TTransferDirection direction) {
  TPagedDialog::TransferData(direction);
  TransferFields(direction);
}
