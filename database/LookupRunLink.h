// What a database lookup asks of the print run its label is in and only the label can answer.
// The label stands above the lookup: it installs the answer when it registers the lookup.
#pragma once

class TLabelCore;

// Every label of the label's current run is the same: nothing on it varies from label to label.
using TRunLabelsIdenticalFn = bool (*)(TLabelCore* label);
void SetLookupRunLabelsIdentical(TRunLabelsIdenticalFn fn);
