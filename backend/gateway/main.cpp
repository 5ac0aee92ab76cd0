/*
 * Parses the command line and runs the gateway, whose result becomes the exit code; unusable
 * arguments print the error and exit with 2.
 */
#include "gateway_app.h"
#include "gateway_options.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    zelmo::gateway::GatewayOptions options;
    if (const QString error = zelmo::gateway::GatewayOptions::parse(app.arguments(), options); !error.isEmpty()) {
        std::fprintf(stderr, "zelmo-gateway: %s\n", qPrintable(error));
        return 2;
    }
    return zelmo::gateway::GatewayApp::run(options);
}
