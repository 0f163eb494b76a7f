#pragma once

#include "../../cast/CastFakes.h"
#include "root/AppRoot.h"

namespace kalvane::test {

// What the cast views' tests give the composition root: a renderer
// discovery they drive, a sink that records, and SSDP aimed at a loopback
// responder (nothing leaves the machine), with short waits.
struct CastUiEnv
{
    FakeRendererDiscovery *renderers = new FakeRendererDiscovery; // adopted by the manager
    FakeSink sink;
    LoopbackResponder responder;

    void configure(AppRoot::Options &o, double timeScale)
    {
        o.castRendererDiscovery = renderers;
        o.castRendererSink = &sink;
        o.castSsdpAddress = QHostAddress(QHostAddress::LocalHost);
        o.castSsdpPort = responder.port();
        o.castTimeScale = timeScale;
    }
};

} // namespace kalvane::test
