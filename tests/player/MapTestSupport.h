// What the map tests share: the page's own account of what it shows, and one
// setting written into the player's configuration file.
#pragma once

#include "MapView.h"

#include "orx/common/Xml.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <string>

// orxMapState() of the shown page: provider, track segments, points, car,
// zoom; empty when the page does not answer.
inline QJsonObject MapPageState(orx::player::MapView &map)
{
    QVariant value;
    if (!map.Browser().CallFunction(QStringLiteral("orxMapState"), {}, &value, 10000)) return {};
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}

// Sets the text of the node at `path` ("system//Map//TileDatum") and saves.
inline bool SetConfigValue(const std::string &configFile, const std::string &path, const std::string &value)
{
    orx::XmlExtern config;
    return config.Open(configFile) && orx::CXml::SetNodeText(config.SelectSingleNode(path), value) && config.Save();
}
