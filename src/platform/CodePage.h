#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The device's files hold one byte per character (ISO 8859-1). A character
// outside that code page is never cut to its low byte: U+0100 would become
// a NUL that ends the file for the XML reader, U+0141 an "A".

// The text's bytes for parsing a number or a date: a character outside the
// code page becomes '?', which no number takes.
QByteArray ToDeviceBytes(const QString& text);
// Bytes of an XML data file: a character outside the code page is written
// as a character reference ("&#321;"), which the readers decode. Nothing
// when the text holds a NUL or an unpaired surrogate, which no XML file can
// carry.
std::optional<QByteArray> ToDeviceXml(const QString& text);
// The same for UTF-8 text; plain ASCII, by far the common case, is taken as
// it is.
std::optional<QByteArray> Utf8ToDeviceXml(QByteArrayView utf8);
// Bytes of a plain text file (properties, language texts), where a
// reference would be read as text: nothing when a character lies outside
// the code page or is a NUL.
std::optional<QByteArray> ToDevicePlain(const QString& text);
// Bytes of a log line: as ToDeviceXml, but never refused (a NUL or an
// unpaired surrogate is written as "?").
QByteArray ToDeviceLogBytes(const QString& text);
// Each byte becomes the character of the same value (ISO 8859-1), so every
// byte round-trips through the writers.
QString FromDeviceBytes(const QByteArray& bytes);
