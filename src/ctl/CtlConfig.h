#pragma once

#include "ctl/MervoCtl.h"

// mervoctl config show | get KEY | set KEY=VALUE... | apply FILE
void ConfigOptions(QCommandLineParser& parser);
int Config(CtlSession& session, const QCommandLineParser& parser);
