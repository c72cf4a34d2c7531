#include "designwin/kadroClient.h"

kadroClient::kadroClient(TModule* module) : TMDIClient(module) {}
