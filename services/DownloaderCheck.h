// Whether the font downloader can be offered.
#pragma once

// Whether the font downloader's automation server ("QBDownloader2.App") is registered.
bool IsDownloaderRegistered();
