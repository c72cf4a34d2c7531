// Start-up initialisation of one external-function provider.
#pragma once

class TExternalOpProvider;

// Binds the provider's automation server by its class name (ProgID). Throws xmsg with a text
// naming the provider when the server cannot be bound.
void InitExternalProviders(TExternalOpProvider& provider);
