#pragma once

#include <QString>

namespace cafe::client {

// The workstation client's settings (application "ZorvaneClient"). Nothing is cached: every reader goes to the
// store, so a value saved in the options window takes effect at the next read. Readers never fail (a text that
// does not convert reads 0 or False); writers ignore a failed save, which keeps the old value.
inline constexpr const char* ClientApplication = "ZorvaneClient";

// The folder of shipped files (beside the program) and the writable data folder (Local.mdb, the call log):
// on Linux the program folder is not writable. Tests point the data folder elsewhere; empty restores the default.
QString clientProgramFolder();
QString clientDataFolder();
void setClientDataFolder(const QString& folder);

// General
QString getDataBaseNameSetting();
void setDataBaseNameSetting(const QString& value);
qint32 getUseSQLServerSetting();
void setUseSQLServerSetting(qint32 value);
QString getAdminUserNameSetting();
void setAdminUserNameSetting(const QString& value);
QString getAdminPasswordSetting();
void setAdminPasswordSetting(const QString& value);
bool getLoginCenterScreenSetting();
void setLoginCenterScreenSetting(bool value);
bool getIPCallEnableSetting();
void setIPCallEnableSetting(bool value);
bool getUseZorvaneAsTelClientSetting();
void setUseZorvaneAsTelClientSetting(bool value);
QString getTelephonyProviderSetting();
void setTelephonyProviderSetting(const QString& value);
qint32 getTelephonyServerDelaySetting();
void setTelephonyServerDelaySetting(qint32 value);
QString getIPCallFileSetting();
void setIPCallFileSetting(const QString& value);
bool getIPCallLogSetting();
void setIPCallLogSetting(bool value);
QString getIPCallLogFileNameSetting();
void setIPCallLogFileNameSetting(const QString& value);
QString getBrowserWindowNameSetting();
void setBrowserWindowNameSetting(const QString& value);
bool getBrowserCloseOnIdleSetting();
void setBrowserCloseOnIdleSetting(bool value);
qint32 getBrowserCloseIdleTimeSetting();
void setBrowserCloseIdleTimeSetting(qint32 value);

// Security: each counts as set only when it holds exactly 1.
qint32 getNoLogoffSetting();
void setNoLogoffSetting(qint32 value);
qint32 getNoShutDownSetting();
void setNoShutDownSetting(qint32 value);
qint32 getNoLockComputerSetting();
void setNoLockComputerSetting(qint32 value);
qint32 getNoTaskManagerSetting();
void setNoTaskManagerSetting(qint32 value);
qint32 getNoChangePasswordSetting();
void setNoChangePasswordSetting(qint32 value);

// The conversions every typed reader uses, open for tests: a Long rounds a fraction to the nearest whole number
// (a half to the even one), takes "True" as -1 and "False" as 0, and reads 0 when the text is no number or outside
// 32 bits; a Boolean takes "True"/"False" in any case or a number.
qint32 settingToLong(const QString& text);
bool settingToBool(const QString& text);

} // namespace cafe::client
