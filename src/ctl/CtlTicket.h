#pragma once

class CtlSession;
class QCommandLineParser;

// mervoctl ticket: the allocation ticket of one CP from the working files,
// for support and for printing again.
void TicketOptions(QCommandLineParser& parser);
int Ticket(CtlSession& session, const QCommandLineParser& parser);
