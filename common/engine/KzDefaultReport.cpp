#include "common/engine/KzDefaultReport.h"

QByteArray kzDefaultReportTemplate()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<KzReport version=\"1\" type=\"RedressalPrint\" name=\"默认格式\" placeholder=\"true\"/>\n");
}
