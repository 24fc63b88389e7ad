#pragma once

#include <QByteArray>
#include <QString>

// The device's files hold one byte per character.

// Keeps the low 8 bits of every UTF-16 unit (not '?' for what does not fit,
// which is what the device writes).
QByteArray ToDeviceBytes(const QString& text);
// Each byte becomes the character of the same value (ISO 8859-1), so every
// byte round-trips through ToDeviceBytes.
QString FromDeviceBytes(const QByteArray& bytes);
// The text as the device would store and read it back: each unit cut to 8 bits.
QString ToDeviceText(const QString& text);
