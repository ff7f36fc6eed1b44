// The keys of the log text's "KEY = value" lines, one table for its writer and its reader, so that what one
// writes the other finds.
#pragma once

#include <string_view>

namespace Tavrin::Kyt::QuilletSpc {

// Description.
inline constexpr std::string_view c_keyModel = "MODEL";
inline constexpr std::string_view c_keyPolychromatorSerial = "POLYCHROMATORSERIAL";
inline constexpr std::string_view c_keyDetectorSerial = "DETECTORSERIAL";
inline constexpr std::string_view c_keyControllerSerial = "CONTROLLERSERIAL";
inline constexpr std::string_view c_keySlitId = "SLITID";
inline constexpr std::string_view c_keyPixelToCorrect = "PIXELTOCORRECT";
inline constexpr std::string_view c_keySpectrometerAdc = "SPECTROMETERADC";
inline constexpr std::string_view c_keySpectrometerWavelengthMin = "SPECTROMETERWAVELENGTHMIN";
inline constexpr std::string_view c_keySpectrometerWavelengthMax = "SPECTROMETERWAVELENGTHMAX";
inline constexpr std::string_view c_keySpectrometerWavelengthRamanLaser = "SPECTROMETERWAVELENGTHRAMANLASER";
inline constexpr std::string_view c_keyControllerFirmwareVersion = "CONTROLLERFIRMWAREVERSION";

// Properties: the calibration's C lines, and the P and Q lines, each followed by its index from 0.
inline constexpr std::string_view c_keyC1 = "C1";
inline constexpr std::string_view c_keyC2 = "C2";
inline constexpr std::string_view c_keyC3 = "C3";
inline constexpr std::string_view c_keyPPrefix = "P";
inline constexpr std::string_view c_keyQPrefix = "Q";

// Context.
inline constexpr std::string_view c_keyUser = "USER";
inline constexpr std::string_view c_keyComputer = "COMPUTER";
inline constexpr std::string_view c_keyDescription = "DESCRIPTION";
inline constexpr std::string_view c_keyTimestamp = "TIMESTAMP";

// Acquisition.
inline constexpr std::string_view c_keyAverage = "AVERAGE";
inline constexpr std::string_view c_keyIntegrationTime = "INTEGRATIONTIME";

// Resampling.
inline constexpr std::string_view c_keyDestinationCount = "DESTINATIONCOUNT";
inline constexpr std::string_view c_keyXUnit = "XUNIT";
inline constexpr std::string_view c_keyWavelengthMin = "WAVELENGTHMIN";
inline constexpr std::string_view c_keyWavelengthMax = "WAVELENGTHMAX";
inline constexpr std::string_view c_keyFillFactorCompensation = "FILLFACTORCOMPENSATION";
inline constexpr std::string_view c_keyDecay = "DECAY";
inline constexpr std::string_view c_keyExtendedCount = "EXTENDEDCOUNT";
inline constexpr std::string_view c_keySourceCount = "SOURCECOUNT";

// Processing history: PPROC followed by the operation's number from 1.
inline constexpr std::string_view c_keyPProcPrefix = "PPROC";

// Sensor temperature and custom information.
inline constexpr std::string_view c_keySensorTemperature = "SENSORTEMPERATURE";
inline constexpr std::string_view c_keyCustomSpecificInformation = "CUSTOMSPECIFICINFORMATION";

// Labels of other programs' texts, each followed by its value as the next word.
inline constexpr std::string_view c_labelIntegrationTime = "Integration Time:";
inline constexpr std::string_view c_labelAccumulations = "Accumulations:";

// The two values of a truth line (FILLFACTORCOMPENSATION).
inline constexpr std::string_view c_valueTrue = "TRUE";
inline constexpr std::string_view c_valueFalse = "FALSE";

} // namespace Tavrin::Kyt::QuilletSpc
